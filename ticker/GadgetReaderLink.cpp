#include "ticker/GadgetReaderLink.h"
#include "feeds/worker/FeedCacheFile.h"
#include "feeds/worker/PassClock.h"
#include "platform/LocalOffset.h"
#include "platform/Notice.h"
#include "settings/WaitBounds.h"
#include "ticker/ComposedText.h"
#include "ticker/TavrinoGadget.h"
#include <algorithm>

HRESULT GadgetReaderLink::LinkReader() {
    GadgetState& state = Shared();
    if (!state.notifyWindow.Create(
            [this](UINT message, WPARAM wParam, LPARAM, LRESULT& result) { return HandleNotice(message, wParam, result); })) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    state.tickTimer.Attach(state.notifyWindow.Handle());
    state.reader = std::make_unique<FeedReader>(state.notifyWindow.Handle(), WM_TICKER_NEXT);
    // News read during a pass replaces "Connecting..." as a pass's end would.
    state.reader->SetNewsNotice(WM_TICKER_NEXT);
    // What the user's controls learnt of their feeds, shown at the next start.
    state.reader->SetCache(UserFeedCache());
    GiveReaderThePeriod();
    return S_OK;
}

void GadgetReaderLink::UnlinkReader() {
    Shared().reader.reset();
    Shared().notifyWindow.Destroy();
}

bool GadgetReaderLink::HandleNotice(UINT message, WPARAM wParam, LRESULT& result) {
    switch (message) {
    case WM_TICKER_APPLY:
        ApplySettings();
        break;
    case WM_TICKER_NEXT:
        Control().TakeNextMessage();
        break;
    case WM_TIMER:
        if (wParam == GadgetState::WaitTimer) {
            Control().EndWaitBetweenMessages();
        } else {
            Control().Tick();
        }
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}

void GadgetReaderLink::ApplySettings() {
    GadgetState& state = Shared();
    Control().RestartTicking();
    // A worker already running on these settings (a put of the list came
    // before this notice) is left alone: a second restart would only give up
    // the pass it has begun.
    if (state.reader && !state.reader->RunsWith(state.settings.FeedList)) state.reader->Restart(state.settings.FeedList);
}

void GadgetReaderLink::SettingsTakeEffect() {
    OptionsTakeEffect();
    GiveReaderThePeriod();
    PostNotice(Shared().notifyWindow.Handle(), WM_TICKER_APPLY);
}

void GadgetReaderLink::OptionsTakeEffect() {
    GadgetState& state = Shared();
    const TickerOptions& options = state.settings.Options;
    if (state.reader) {
        RoundRules rules;
        rules.titleOnlyShown = options.Shows != MessageShows::Description;
        rules.newestFirst = options.NewestFirst;
        rules.runPerFeed = static_cast<uint32_t>(std::max(options.RunPerFeed, 1));
        rules.maxAgeDays = static_cast<uint32_t>(std::max(options.MaxAgeDays, 0));
        state.reader->TitleOnlyShown = rules.titleOnlyShown;
        state.reader->Store().SetRules(rules);
    }
    state.ticker.SetContinuous(options.Continuous);
}

void GadgetReaderLink::GiveReaderThePeriod() {
    GadgetState& state = Shared();
    if (state.reader) state.reader->SetRefreshPeriod(RefreshWaitMilliseconds(state.settings.RefreshPeriod));
}

FeedMessage GadgetReaderLink::TakeFromStore() {
    GadgetState& state = Shared();
    // The age is that of the moment the message is taken, so that it stays true.
    const int64_t now = SystemPassClock()->Now();
    MessageStore::Taken taken = state.reader->Store().Take(now);
    state.roundEnded = taken.endsRound;
    const ShowRules rules{state.settings.Options.Shows, state.settings.Options.SourceAndAge};
    taken.message.Text = ComposedText(taken.message, rules, now, LocalOffsetMinutes());
    return std::move(taken.message);
}
