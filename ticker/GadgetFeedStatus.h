#pragma once
#include "feeds/store/FeedStatus.h"
#include "kit/Dual.h"
#include "ticker/TavrinoTypeLibrary.h"
#include <functional>

struct GadgetState;

// The control's dispatch surface, its half that tells each feed of the
// current list with its last result, by its index from 0 (an index outside
// the list is E_INVALIDARG), and fetches them again when asked. The
// settings' half derives from it.
class GadgetFeedStatus : public dual<ITavrinoGadget2, TavrinoTypeLibrary> {
public:
    STDMETHODIMP get_FeedCount(LONG* count) override;
    STDMETHODIMP get_FeedAddress(LONG index, BSTR* address) override;
    STDMETHODIMP get_FeedOutcome(LONG index, BSTR* outcome) override;
    STDMETHODIMP get_FeedTime(LONG index, DATE* time) override;
    STDMETHODIMP get_FeedMessageCount(LONG index, LONG* count) override;
    STDMETHODIMP get_FeedStatusRows(VARIANT* rows) override;
    STDMETHODIMP RefreshNow() override;

protected:
    ~GadgetFeedStatus() = default;

private:
    // The status of the feed at index, for a member whose result goes to out.
    HRESULT WithFeedStatus(LONG index, void* out, const std::function<HRESULT(const FeedStatus&)>& answer);

    virtual GadgetState& Shared() = 0;
};
