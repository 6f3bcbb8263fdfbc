/*
 * Answers automation callers about the feeds from the reader's status table, and passes on a
 * request to fetch again. The members for a single feed go through WithFeedStatus, which checks
 * the pointer and the index before their lambda runs; get_FeedStatusRows copies the whole table
 * into one array instead. Separate calls each take their own snapshot, so the list may differ
 * between a count and a later index.
 */
#include "ticker/GadgetFeedStatus.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "kit/Variant.h"
#include "platform/LocalTimeText.h"
#include "platform/WideText.h"
#include "ticker/GadgetState.h"

namespace {
const ErrorSource Gadget2Errors{__uuidof(ITavrinoGadget2), L"Tavrino.TavrinoGadget.1"};

// An automation date in local time, as scripts and users read dates, of a
// time in milliseconds since 1970 UTC; 0 (no date) for a feed not tried.
DATE LocalDate(int64_t utcMilliseconds) {
    // The tests run in order, so local is filled before it is converted. A time of zero or less,
    // or a failed conversion, gives 0.
    SYSTEMTIME local;
    DATE date = 0;
    if (utcMilliseconds <= 0 || !LocalSystemTimeOf(utcMilliseconds, local) || !SystemTimeToVariantTime(&local, &date))
        return 0;
    return date;
}

}  // namespace

// The null test on out comes first, so answer may write through the caller's pointer without
// testing it again. What answer returns becomes the member's result.
HRESULT GadgetFeedStatus::WithFeedStatus(LONG index, void* out, const std::function<HRESULT(const FeedStatus&)>& answer) {
    if (out == nullptr) return E_POINTER;
    return ComBoundary(Gadget2Errors, [&] {
        // The reader's table is shared, not copied: one status is read from it.
        const std::unique_ptr<FeedReader>& reader = Shared().reader;
        const FeedStatusTable statuses = reader ? reader->FeedStatusSnapshot() : nullptr;
        // The sign is tested before the cast, since -1 as size_t would be a huge number. With
        // three feeds the indexes 0 to 2 pass; without a reader none does.
        if (!statuses || index < 0 || static_cast<size_t>(index) >= statuses->size()) return E_INVALIDARG;
        return answer((*statuses)[static_cast<size_t>(index)]);
    });
}

STDMETHODIMP GadgetFeedStatus::get_FeedCount(LONG* count) {
    if (count == nullptr) return E_POINTER;
    return ComBoundary(Gadget2Errors, [&] {
        const std::unique_ptr<FeedReader>& reader = Shared().reader;
        *count = reader ? static_cast<LONG>(reader->FeedStatusSnapshot()->size()) : 0;
        return S_OK;
    });
}

// One table of every feed, read at one moment: a two-dimensional array of
// variants, rows(feed, field) with the fields address, outcome, time tried
// (as FeedTime) and messages (as FeedMessageCount).
STDMETHODIMP GadgetFeedStatus::get_FeedStatusRows(VARIANT* rows) {
    if (rows == nullptr) return E_POINTER;
    // The caller's variant is empty from here on and is filled only at the very end, so a failure
    // never leaves half a table in it.
    VariantInit(rows);
    return ComBoundary(Gadget2Errors, [&] {
        const std::unique_ptr<FeedReader>& reader = Shared().reader;
        const FeedStatusTable statuses = reader ? reader->FeedStatusSnapshot() : nullptr;
        const size_t count = statuses ? statuses->size() : 0;
        constexpr ULONG Fields = 4;
        // The first bound is the feeds, the second the fields, both counted from 0. Without a
        // reader the table has no rows, and that is no error.
        SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(count), 0}, {Fields, 0}};
        Variant table;
        SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
        if (!array) return E_OUTOFMEMORY;
        // The array goes into table before any cell is filled, and leaves it only through Detach
        // once all rows are complete.
        VARIANT* held = table.Put();
        held->vt = VT_ARRAY | VT_VARIANT;
        held->parray = array;
        VARIANT* cells = nullptr;
        if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)))) return E_UNEXPECTED;
        // The first index varies fastest: the cell (feed, field) is at feed + field * count.
        HRESULT result = S_OK;
        // With three feeds, feed 1 has its address in cell 1, its outcome in 4, its time in 7 and
        // its message count in 10.
        for (size_t i = 0; i < count && SUCCEEDED(result); ++i) {
            const FeedStatus& status = (*statuses)[i];
            VARIANT* address = &cells[i];
            VARIANT* outcome = &cells[i + count];
            VARIANT* time = &cells[i + 2 * count];
            VARIANT* messages = &cells[i + 3 * count];
            address->vt = VT_BSTR;
            // Detach gives the string to the cell, which then owns it as part of the array.
            address->bstrVal = Bstr(AsWide(std::u16string_view(status.address))).Detach();
            outcome->vt = VT_BSTR;
            outcome->bstrVal = Bstr(AsWide(std::u16string_view(status.OutcomeText(LocalTimeTextOf)))).Detach();
            // The failure is only noted here: the row is finished, the loop ends, and the array is
            // still unlocked below.
            if (!address->bstrVal || !outcome->bstrVal) result = E_OUTOFMEMORY;
            time->vt = VT_DATE;
            time->date = LocalDate(status.triedUtcMilliseconds);
            messages->vt = VT_I4;
            messages->lVal = static_cast<LONG>(status.messageCount);
        }
        // This must come before either return, because an array whose data is still accessed
        // cannot be destroyed.
        SafeArrayUnaccessData(array);
        if (FAILED(result)) return result;
        *rows = table.Detach();
        return S_OK;
    });
}

// The result is cleared first, so a bad index leaves a null string rather than an old value. A
// null address is turned away in WithFeedStatus.
STDMETHODIMP GadgetFeedStatus::get_FeedAddress(LONG index, BSTR* address) {
    if (address != nullptr) *address = nullptr;
    return WithFeedStatus(index, address, [&](const FeedStatus& status) {
        return (*address = Bstr(AsWide(std::u16string_view(status.address))).Detach()) ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP GadgetFeedStatus::get_FeedOutcome(LONG index, BSTR* outcome) {
    if (outcome != nullptr) *outcome = nullptr;
    return WithFeedStatus(index, outcome, [&](const FeedStatus& status) {
        // The text needs a name of its own, because the view passed on below points into it.
        const std::u16string text = status.OutcomeText(LocalTimeTextOf);
        return (*outcome = Bstr(AsWide(std::u16string_view(text))).Detach()) ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP GadgetFeedStatus::get_FeedTime(LONG index, DATE* time) {
    if (time != nullptr) *time = 0;
    return WithFeedStatus(index, time, [&](const FeedStatus& status) {
        *time = LocalDate(status.triedUtcMilliseconds);
        return S_OK;
    });
}

STDMETHODIMP GadgetFeedStatus::get_FeedMessageCount(LONG index, LONG* count) {
    if (count != nullptr) *count = 0;
    return WithFeedStatus(index, count, [&](const FeedStatus& status) {
        *count = static_cast<LONG>(status.messageCount);
        return S_OK;
    });
}

// Without a reader there is nothing to fetch, and the call still succeeds.
STDMETHODIMP GadgetFeedStatus::RefreshNow() {
    // The messages shown stay until the pass brings new ones.
    if (Shared().reader) Shared().reader->RefreshNow();
    return S_OK;
}
