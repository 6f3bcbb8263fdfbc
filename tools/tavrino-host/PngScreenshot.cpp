/*
 * Moves window pictures between the screen, memory and PNG files. Capture fills a Pixels with a
 * window's client area, Write encodes one as a 24-bit PNG, and Read decodes an image file back
 * into the same form. That shared form is one 32-bit value per pixel, rows from the top, blue in
 * the lowest byte and the highest byte zero. Write and Read use the Windows Imaging Component and
 * so need COM on the calling thread.
 */
#include "tools/tavrino-host/PngScreenshot.h"
#include "kit/ComPtr.h"
#include "tools/tavrino-host/HostHandles.h"
#include "tools/tavrino-host/StandardError.h"
#include <wincodec.h>

namespace {

HRESULT ImagingFactory(ComPtr<IWICImagingFactory>& factory) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            factory.PutVoid());
}

}  // namespace

bool PngScreenshot::Capture(HWND window, Pixels& pixels) {
    RECT client{};
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. A minimized
    // window has none, and pixels is then left as it was.
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
    pixels.Width = client.right;
    pixels.Height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixels.Width;
    info.bmiHeader.biHeight = -pixels.Height;  // rows from the top
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, which lets the rows be copied below as one block.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    WindowDc source(window);
    BitmapHandle section(CreateDIBSection(source.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDcHandle target(CreateCompatibleDC(source.Get()));
    if (!section || !target || bits == nullptr) return false;
    {
        SelectedObject selected(target.Get(), section.Get());
        if (!BitBlt(target.Get(), 0, 0, pixels.Width, pixels.Height, source.Get(), 0, 0, SRCCOPY)) return false;
        // GDI may still hold the copy in its batch; the bits are read directly next, so it has to
        // be carried out first.
        GdiFlush();
    }
    const auto* values = static_cast<const uint32_t*>(bits);
    pixels.Values.assign(values, values + static_cast<size_t>(pixels.Width) * pixels.Height);
    // GDI does not define the fourth byte. Zeroing it lets equal colours compare as equal values.
    for (uint32_t& value : pixels.Values) value &= 0x00FFFFFF;
    return true;
}

HRESULT PngScreenshot::Write(const Pixels& pixels, const std::wstring& path, std::wstring& error) {
    // Words the message for the step and passes the result through, so a failure can be reported
    // and returned in one statement.
    const auto failed = [&](const wchar_t* step, HRESULT result) {
        error = L"could not write the screenshot " + path + L": " + step + L" failed (" + StandardError::Result(result) + L")";
        return result;
    };
    // Catches a Pixels that no capture has filled, before a file is created.
    if (pixels.Width <= 0 || pixels.Height <= 0) return failed(L"capturing the window", E_FAIL);
    ComPtr<IWICImagingFactory> factory;
    HRESULT result = ImagingFactory(factory);
    if (FAILED(result)) return failed(L"starting the imaging component", result);
    ComPtr<IWICStream> stream;
    result = factory->CreateStream(stream.Put());
    // From here on the file exists, so a later failure can leave an incomplete one behind.
    if (SUCCEEDED(result)) result = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (FAILED(result)) return failed(L"creating the file", result);
    ComPtr<IWICBitmapEncoder> encoder;
    result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put());
    if (SUCCEEDED(result)) result = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    ComPtr<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(result)) result = encoder->CreateNewFrame(frame.Put(), nullptr);
    if (SUCCEEDED(result)) result = frame->Initialize(nullptr);
    if (SUCCEEDED(result)) result = frame->SetSize(static_cast<UINT>(pixels.Width), static_cast<UINT>(pixels.Height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(result)) result = frame->SetPixelFormat(&format);
    // SetPixelFormat replaces the format with the nearest one the encoder supports. If that is
    // another, the three-byte rows built below would be misread, so the write stops.
    if (SUCCEEDED(result) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    if (FAILED(result)) return failed(L"preparing the PNG encoder", result);
    // WIC needs no rows padded to four bytes: a width of 5 gives 15.
    const UINT stride = static_cast<UINT>(pixels.Width) * 3;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * pixels.Height);
    // Values must hold exactly Width times Height entries, as rows is sized from those two. The
    // value 0x00112233 becomes the bytes 33, 22, 11: blue, green, red.
    for (size_t i = 0; i < pixels.Values.size(); ++i) {
        rows[i * 3] = static_cast<BYTE>(pixels.Values[i]);
        rows[i * 3 + 1] = static_cast<BYTE>(pixels.Values[i] >> 8);
        rows[i * 3 + 2] = static_cast<BYTE>(pixels.Values[i] >> 16);
    }
    result = frame->WritePixels(static_cast<UINT>(pixels.Height), stride, static_cast<UINT>(rows.size()), rows.data());
    // The frame has to be committed before the encoder, which then completes the file.
    if (SUCCEEDED(result)) result = frame->Commit();
    if (SUCCEEDED(result)) result = encoder->Commit();
    if (FAILED(result)) return failed(L"encoding", result);
    return S_OK;
}

HRESULT PngScreenshot::Read(const std::wstring& path, Pixels& pixels) {
    ComPtr<IWICImagingFactory> factory;
    HRESULT result = ImagingFactory(factory);
    if (FAILED(result)) return result;
    ComPtr<IWICBitmapDecoder> decoder;
    result = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.Put());
    ComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(result)) result = decoder->GetFrame(0, frame.Put());
    ComPtr<IWICFormatConverter> converter;
    if (SUCCEEDED(result)) result = factory->CreateFormatConverter(converter.Put());
    // Whatever format the file has is converted to four bytes per pixel, so the copy below can go
    // straight into Values.
    if (SUCCEEDED(result))
        result = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                       WICBitmapPaletteTypeCustom);
    UINT width = 0, height = 0;
    if (SUCCEEDED(result)) result = converter->GetSize(&width, &height);
    // Up to this point a failure leaves pixels unchanged; after it the size is already the new
    // one, even if the copy fails.
    if (FAILED(result)) return result;
    pixels.Width = static_cast<int>(width);
    pixels.Height = static_cast<int>(height);
    pixels.Values.assign(static_cast<size_t>(width) * height, 0);
    result = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.Values.size() * 4),
                                   reinterpret_cast<BYTE*>(pixels.Values.data()));
    // The fourth byte carries no colour in this format; clearing it gives the same form as
    // Capture.
    for (uint32_t& value : pixels.Values) value &= 0x00FFFFFF;
    return result;
}
