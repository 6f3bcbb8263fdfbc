#pragma once
#include <ocidl.h>
#include <olectl.h>

// The sidebar host's interfaces as the control sees them: known only by
// their identifiers and by the positions of the methods it calls (method
// numbers count the entries of the method table from 0). The slots in
// between are never called; they only keep the called methods in place.

// Offered by the host's client site: what the gadget tells the host about itself.
struct IHostPluginSettings : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    // 13: the gadget's title.
    virtual HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) = 0;
    // 14: the gadget's picture.
    virtual HRESULT STDMETHODCALLTYPE SetPicture(IPicture* picture) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused17() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    // 22: the largest size of the strip, in pixels.
    virtual HRESULT STDMETHODCALLTYPE SetLargestSize(LONG width, LONG height) = 0;
    // 23: the smallest size of the strip, in pixels.
    virtual HRESULT STDMETHODCALLTYPE SetSmallestSize(LONG width, LONG height) = 0;
};
__CRT_UUID_DECL(IHostPluginSettings, 0xE7C0BEB7, 0x446B, 0x43BF, 0x83, 0xE3, 0x5E, 0xC3, 0x7A, 0x9D, 0xBC, 0xC8)

// Offered by the host's client site: the host's own user interface.
struct IHostUiServices : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused17() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused24() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused25() = 0;
    // 26: the about box, with a picture and a constant text of lines.
    virtual HRESULT STDMETHODCALLTYPE ShowAboutBox(IPicture* picture, const wchar_t* text) = 0;
};
__CRT_UUID_DECL(IHostUiServices, 0xC5006908, 0x0C7A, 0x49E2, 0x85, 0xDA, 0xC2, 0x67, 0x5E, 0x55, 0x4F, 0x91)

// Implemented by the gadget: the host's plug-in commands.
struct IPluginCommandSink : public IUnknown {
    // 3: a command; 1 is the about command.
    virtual HRESULT STDMETHODCALLTYPE OnCommand(LONG code) = 0;
    // 4 and 5: notices whose meaning only the host knows.
    virtual HRESULT STDMETHODCALLTYPE OnHostNotice(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnHostQuery(LONG value) = 0;
};
__CRT_UUID_DECL(IPluginCommandSink, 0xAF3B7E72, 0x2886, 0x40F7, 0xAB, 0x5A, 0x0A, 0xF1, 0xCF, 0x68, 0x24, 0x3D)

// The about command's code.
inline constexpr LONG AboutCommand = 1;
