/*
 * Property calls read and write plain public fields, so a test can preset a value directly, run
 * the page and then compare both the fields and the log lines. Each log line starts with the
 * control's name, which tells controls apart when they write to the same log. The last type
 * answers interface queries with success and a null pointer, for code that must check both.
 */
#pragma once
// Stand-ins for what an options page talks to: a frame's page site that
// records its status notices, and ticker controls that record every
// property call, in order, in one log that several of them share.
#include "kit/Bstr.h"
#include "kit/Implements.h"
#include "resources/TavrinoLib.h"
#include <ocidl.h>
#include <string>
#include <vector>

class PageSiteStandIn final : public implements<PageSiteStandIn, IPropertyPageSite> {
public:
    std::vector<DWORD> Notices;

    STDMETHODIMP OnStatusChange(DWORD flags) override {
        Notices.push_back(flags);
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* locale) override {
        if (locale == nullptr) return E_POINTER;
        *locale = 0x0409;
        return S_OK;
    }
    // A site without a container, and one that leaves each keystroke to the page: S_FALSE means
    // not handled.
    STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
};

class GadgetStandIn final : public implements<GadgetStandIn, ITavrinoGadget> {
public:
    std::string Name = "gadget";
    // Not owned: the vector must outlive its use here. While null, calls still work but leave no
    // record.
    std::vector<std::string>* Log = nullptr;
    std::wstring Feeds;
    INT Refresh = 0;
    INT Delay = 0;
    INT Speed = 0;

    // The caller receives a string of its own and must free it.
    STDMETHODIMP get_FeedURLs(BSTR* value) override {
        Record("get FeedURLs");
        *value = Bstr(Feeds).Detach();
        return S_OK;
    }
    // A null BSTR counts as an empty list. The length comes from the BSTR itself, so embedded null
    // characters are kept.
    STDMETHODIMP put_FeedURLs(BSTR value) override {
        // The string stays the caller's.
        Feeds.assign(value != nullptr ? value : L"", value != nullptr ? SysStringLen(value) : 0);
        Record("put FeedURLs " + Narrow(Feeds));
        return S_OK;
    }
    STDMETHODIMP get_FeedRefreshRate(INT* value) override { return Get("FeedRefreshRate", Refresh, value); }
    STDMETHODIMP put_FeedRefreshRate(INT value) override { return Put("FeedRefreshRate", Refresh, value); }
    STDMETHODIMP get_DelayBetweenFeeds(INT* value) override { return Get("DelayBetweenFeeds", Delay, value); }
    STDMETHODIMP put_DelayBetweenFeeds(INT value) override { return Put("DelayBetweenFeeds", Delay, value); }
    STDMETHODIMP get_SpeechSpeed(INT* value) override { return Get("SpeechSpeed", Speed, value); }
    STDMETHODIMP put_SpeechSpeed(INT value) override { return Put("SpeechSpeed", Speed, value); }

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // Converts character by character, which leaves ASCII text such as a plain URL unchanged.
    static std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

private:
    void Record(const std::string& call) {
        if (Log) Log->push_back(Name + " " + call);
    }
    HRESULT Get(const char* name, INT stored, INT* value) {
        Record(std::string("get ") + name);
        *value = stored;
        return S_OK;
    }
    // Stores the value as given, with no range check, through a reference to the property's field.
    // With the default name, put_SpeechSpeed(2) sets Speed to 2 and logs "gadget put SpeechSpeed
    // 2".
    HRESULT Put(const char* name, INT& stored, INT value) {
        stored = value;
        Record(std::string("put ") + name + " " + std::to_string(value));
        return S_OK;
    }
};

// An object that offers no ITavrinoGadget.
class MuteObject final : public implements<MuteObject, IPersist> {
public:
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
};

// An object that claims every interface and gives none.
class EmptyHandedObject final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    // Reaching zero deletes nothing: the object's lifetime belongs to whoever created it, and the
    // count only supplies the return values.
    STDMETHODIMP_(ULONG) Release() override { return --references_; }

private:
    ULONG references_ = 1;
};
