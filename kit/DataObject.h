/*
 * Answers a container's data requests by testing the format and handing the work to the control's
 * shared state. GetData renders a fresh metafile on each call, while the advise methods go through
 * one holder that the state creates when first needed. ControlState::SetExtent later sends data
 * changes through that same holder.
 */
#pragma once
#include "kit/ControlState.h"
#include "kit/ErrorBoundary.h"
#include <objidl.h>

// IDataObject of a control whose state Derived holds: a metafile picture of
// the content, drawn through the same draw call as the view, and data advise
// through an advise holder; no other format, no data set from outside.
template <class Derived>
class data_object : public IDataObject {
public:
    using interface_type = IDataObject;

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_POINTER;
        if (!IsMetafilePicture(*format)) return DV_E_FORMATETC;
        return ComBoundary([&] { return Shared().RenderMetafile(*medium); });
    }

    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }

    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        if (format == nullptr) return E_POINTER;
        return IsMetafilePicture(*format) ? S_OK : DV_E_FORMATETC;
    }

    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical) override {
        // A caller may look at this field even after a failure, so it is cleared.
        if (canonical != nullptr) canonical->ptd = nullptr;
        return E_NOTIMPL;
    }

    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** formats) override {
        if (formats != nullptr) *formats = nullptr;
        return E_NOTIMPL;
    }

    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override {
        if (connection == nullptr) return E_POINTER;
        *connection = 0;
        return ComBoundary([&] {
            // The holder gets this object as the source of the data for the new connection.
            return Shared().OnDataAdviseHolder(
                [&](IDataAdviseHolder* holder) { return holder->Advise(this, format, flags, sink, connection); });
        });
    }

    STDMETHODIMP DUnadvise(DWORD connection) override {
        return ComBoundary([&] {
            return Shared().OnDataAdviseHolder([&](IDataAdviseHolder* holder) { return holder->Unadvise(connection); });
        });
    }

    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** advises) override {
        if (advises == nullptr) return E_POINTER;
        *advises = nullptr;
        return ComBoundary([&] {
            return Shared().OnDataAdviseHolder([&](IDataAdviseHolder* holder) { return holder->EnumAdvise(advises); });
        });
    }

private:
    static bool IsMetafilePicture(const FORMATETC& format) {
        // tymed is a set of flags: a caller offering TYMED_MFPICT and TYMED_ENHMF passes 32 + 64 =
        // 96, and 96 & 32 is non-zero, so it is accepted.
        return format.cfFormat == CF_METAFILEPICT && (format.tymed & TYMED_MFPICT) != 0 &&
               format.dwAspect == DVASPECT_CONTENT;
    }
    // The cast holds only if Derived inherits from data_object<Derived>; it must also provide
    // State().
    ControlState& Shared() { return static_cast<Derived*>(this)->State(); }
};
