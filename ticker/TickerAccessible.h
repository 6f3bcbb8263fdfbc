#pragma once
#include "kit/ComPtr.h"
#include "kit/Implements.h"
#include "ticker/TickerState.h"
#include <windows.h>
#include <oleacc.h>

// What the accessible object reads and does through the control it speaks for.
class AccessibleTicker {
public:
    virtual const TickerState& Ticker() const = 0;
    // The control's own window, or none while it has none.
    virtual HWND TickerWindow() const = 0;
    // The default action: the current message's link, under a click's rules.
    virtual void OpenCurrentLink() = 0;
    // accSelect with SELFLAG_TAKEFOCUS.
    virtual void TakeFocus() = 0;

protected:
    ~AccessibleTicker() = default;
};

// The strip as a screen reader sees it: one object without children whose
// name is the current message's whole text (not only what shows), whose role
// is a link when the message has one and static text otherwise, and whose
// state says that its text scrolls (marqueed), whether it moves now
// (animated) and whether it has the focus. A client may keep it after the
// control has gone; the control disconnects it first, and then every call
// fails with CO_E_OBJNOTCONNECTED.
class TickerAccessible final : public implements<TickerAccessible, IAccessible, via<IDispatch, IAccessible>> {
public:
    // The object for a control; null when it cannot be made.
    static ComPtr<TickerAccessible> For(AccessibleTicker& ticker);
    void Disconnect() { ticker_ = nullptr; }

    // IDispatch: no type information; clients call through the method table.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // IAccessible
    STDMETHODIMP get_accParent(IDispatch** parent) override;
    STDMETHODIMP get_accChildCount(long* count) override;
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** object) override;
    STDMETHODIMP get_accName(VARIANT child, BSTR* name) override;
    STDMETHODIMP get_accValue(VARIANT child, BSTR* value) override;
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* description) override;
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* role) override;
    STDMETHODIMP get_accState(VARIANT child, VARIANT* state) override;
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* help) override;
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override;
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    STDMETHODIMP get_accFocus(VARIANT* child) override;
    STDMETHODIMP get_accSelection(VARIANT* children) override;
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* action) override;
    STDMETHODIMP accSelect(long flags, VARIANT child) override;
    STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* end) override;
    STDMETHODIMP accHitTest(long x, long y, VARIANT* child) override;
    STDMETHODIMP accDoDefaultAction(VARIANT child) override;
    STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // The check every call begins with: a live control, and the object itself asked about.
    HRESULT Check(const VARIANT& child) const;

    AccessibleTicker* ticker_ = nullptr;
};
