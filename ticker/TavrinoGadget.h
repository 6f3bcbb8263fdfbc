#pragma once
#include "kit/ControlHooks.h"
#include "kit/ControlState.h"
#include "kit/DataObject.h"
#include "kit/Implements.h"
#include "kit/InPlaceActiveObject.h"
#include "kit/InPlaceObject.h"
#include "kit/OleControl.h"
#include "kit/OleObject.h"
#include "kit/ProvidesClassInfo.h"
#include "kit/QuickActivate.h"
#include "kit/SupportsErrorInfo.h"
#include "kit/ViewObject.h"
#include "ticker/GadgetAccessibility.h"
#include "ticker/GadgetHost.h"
#include "ticker/GadgetInput.h"
#include "ticker/GadgetLinks.h"
#include "ticker/GadgetPersistence.h"
#include "ticker/GadgetProperties.h"
#include "ticker/GadgetReaderLink.h"
#include "ticker/GadgetState.h"
#include "ticker/GadgetTicking.h"
#include "ticker/GadgetTooltip.h"
#include "ticker/TavrinoTypeLibrary.h"
#include "ticker/TickerNotices.h"

// The ticker control: it shows one message at a time, takes the next from
// the feed reader's store when told to, and talks to its background threads
// only through posted notices. Its behaviour comes as pieces over one state
// (GadgetState): the kit's ActiveX pieces, the dispatch surface (settings
// and feed statuses), persistence, the sidebar host, input, the link to the
// reader, the ticking and drawing, the browser hand-off, the tooltip and
// what screen readers hear.
class TavrinoGadget final
    : public implements<TavrinoGadget, GadgetProperties, via<ITavrinoGadget, ITavrinoGadget2>,
                        via<IDispatch, ITavrinoGadget2>, via<IObjectWithSite, GadgetHost>, GadgetPersistence,
                        via<ISpecifyPropertyPages, GadgetPersistence>, via<IPersist, IPersistStreamInit>, GadgetHost,
                        view_object<TavrinoGadget>, via<IViewObject2, view_object<TavrinoGadget>>,
                        via<IViewObject, view_object<TavrinoGadget>>, in_place_object<TavrinoGadget>,
                        via<IOleInPlaceObject, in_place_object<TavrinoGadget>>,
                        via<IOleWindow, in_place_object<TavrinoGadget>>, in_place_active_object<TavrinoGadget>,
                        ole_control<TavrinoGadget>, ole_object<TavrinoGadget>, supports_error_info<ITavrinoGadget, ITavrinoGadget2>,
                        quick_activate<TavrinoGadget>, data_object<TavrinoGadget>,
                        via<IProvideClassInfo, IProvideClassInfo2>, provides_class_info<TavrinoGadget, TavrinoTypeLibrary>,
                        GadgetInput>,
      public GadgetReaderLink,
      public GadgetTicking,
      public GadgetLinks,
      public GadgetTooltip,
      public GadgetAccessibility,
      private ControlHooks {
public:
    TavrinoGadget();
    ~TavrinoGadget();
    // Makes the notification window and the feed reader; a control without them is not made.
    HRESULT Initialize();
    // Stops the feed worker and destroys the windows while the object is whole.
    void FinalRelease();

    // The state the kit's pieces share.
    ControlState& State() { return state_.control; }

    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG message) override { return StripAccelerator(message); }

    // The control's hooks into the kit: drawing, its window's messages, the client site.
    HRESULT OnDraw(HDC dc, const RECT& bounds) override { return DrawStrip(dc, bounds); }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        return StripMessage(message, wParam, lParam, result);
    }
    HRESULT OnSetClientSite() override { return TellHost(); }
    IUnknown* ControlUnknown() override { return ControllingUnknown(); }

    const FeedMessage& CurrentMessage() const { return state_.ticker.CurrentMessage(); }
    bool ReadyForNext() const { return state_.ticker.ReadyForNext(); }
    bool WaitingBetweenMessages() const { return state_.ticker.WaitingBetweenMessages(); }
    bool Paused() const { return state_.ticker.Paused(); }
    bool PointerOver() const { return state_.ticker.PointerOver(); }
    int32_t ScrollOffset() const { return state_.ticker.ScrollOffset(); }
    const FeedSettings& Settings() const { return state_.settings; }
    HWND NotifyWindow() const { return state_.notifyWindow.Handle(); }
    FeedReader* Reader() const { return state_.reader.get(); }

private:
    // The one state every piece reaches, and the control the pieces reach each other through.
    GadgetState& Shared() override { return state_; }
    const GadgetState& Shared() const override { return state_; }
    TavrinoGadget& Control() override { return *this; }

    GadgetState state_;
};
