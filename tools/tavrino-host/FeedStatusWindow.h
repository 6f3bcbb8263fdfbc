#pragma once
#include "kit/ComPtr.h"
#include "kit/DialogWindow.h"
#include "resources/TavrinoLib.h"
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <vector>

// "Feed status...": a window over the strip that lists every feed of the
// gadget's list with its last outcome, when it was tried and how many
// messages it gave, read through ITavrinoGadget2 as one table. It looks
// again twice a second, so that the list follows each pass as it lands, and
// draws again only the rows that changed; "Copy" copies the list as text.
// The user may make it larger (never smaller than it opens the first time);
// it opens again at the size it had when it closed.
class FeedStatusWindow {
public:
    // One feed as the list shows it.
    // The time is written out only for the rows that are drawn or copied.
    struct Row {
        std::wstring Address, Outcome, Messages;
        DATE Tried = 0;
        std::wstring Time() const;
        friend bool operator==(const Row&, const Row&) = default;
    };

    FeedStatusWindow() = default;
    ~FeedStatusWindow();
    FeedStatusWindow(const FeedStatusWindow&) = delete;
    FeedStatusWindow& operator=(const FeedStatusWindow&) = delete;

    // Shows the window over owner for those feeds, or brings the open one forward.
    bool Show(HWND owner, ComPtr<ITavrinoGadget2> feeds);
    void Close();
    HWND Window() const { return dialog_.Handle(); }
    // Keyboard navigation of the window; true when the message was its.
    bool DialogMessage(MSG& message);

    const std::vector<Row>& Rows() const { return rows_; }
    // The list as text: a line of column names, then one line a feed, the
    // fields separated by tabs.
    std::wstring ListText() const;
    // The feeds' rows as the interface tells them now, in one call.
    static std::vector<Row> Read(ITavrinoGadget2* feeds);

    static constexpr wchar_t Caption[] = L"Feed status";

private:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The window goes: its size is kept for the next time.
    void KeepSize();
    void Prepare();
    void PlaceBeside(HWND owner);
    void Refresh();
    void CellText(NMLVDISPINFOW& cell) const;
    void Copy() const;
    // The list grows with the window, the buttons keep to its lower right corner.
    void Layout(int width, int height);

    // The client size the controls were laid out for, and where each stood then.
    SIZE laidOutFor_{};
    struct Placed {
        int id;
        RECT rect;
    };
    std::vector<Placed> placed_;
    // The window's size when it first opened (its least) and when it last closed.
    SIZE smallest_{};
    SIZE kept_{};

    DialogWindow dialog_;
    ComPtr<ITavrinoGadget2> feeds_;
    std::vector<Row> rows_;
};
