#pragma once
#include "kit/Implements.h"
#include "kit/PropertyPage.h"
#include "options/OptionsPageValues.h"
#include "resources/ResourceIds.h"
#include "resources/TavrinoLib.h"
#include <commctrl.h>
#include <optional>

// The options page: edits the feed list, reload period, speed and wait
// between messages of the tickers it is given, through ITavrinoGadget. It
// reads the first object and writes every object. Creatable and aggregatable.
class TavrinoGadgetPropPage final : public implements<TavrinoGadgetPropPage, property_page<TavrinoGadgetPropPage>> {
public:
    static constexpr PropertyPageResources Resources{IDD_OPTIONS, IDS_SETTINGS_TITLE, ICC_BAR_CLASSES};

    TavrinoGadgetPropPage() = default;
    ~TavrinoGadgetPropPage() = default;

    bool OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    HRESULT ApplyToObjects();
    void OnDeactivating();

private:
    void Initialise();
    void Add();
    void Remove();
    // One of the page's three messages, then the focus to the control it is about.
    void Tell(const wchar_t* text, int focus) const;
    OptionsPageValues ShownValues() const;
    // The ticker's options of the first object, shown; the boxes follow their boxes' checks.
    void ShowMessageOptions(ITavrinoGadget2& gadget);
    void EnableNumberBoxes() const;
    // Gives every address that Add would take and that has no scheme the
    // web's; true when one had none.
    static bool GiveSchemes(std::vector<std::u16string>& feeds);
    void ShowFeeds(const std::vector<std::u16string>& feeds) const;
    // The slider's ends, and the speed it stands at, in pixels per second.
    void ShowSpeedScale() const;
    void ShowSpeed(int32_t speed) const;

    // Set by every Add or Remove that changed the list, never cleared.
    bool listChanged_ = false;
    // The first object offers the ticker's options, and the page shows them.
    bool showsOptions_ = false;
    // The length of the list box's items as one list string, kept with every
    // Add and Remove, so that an Add need not read the whole box.
    size_t listUnits_ = 0;
    int32_t refreshMinutes_ = 0;
    int32_t delaySeconds_ = 0;
    int32_t speed_ = 0;
    // Where the slider stood when the page last looked, to tell a move from a mere click.
    int32_t sliderPosition_ = 0;
    // What the window showed when it went, for an Apply after Deactivate.
    std::optional<OptionsPageValues> leftValues_;
};
