#pragma once

// A step that a stop may end: whether the stop has been requested, and a
// scope for calls that may block for long (on the network, or in a long
// parse). While such a call runs, the step's owner may stop waiting for the
// thread and let it go, so the call must touch only what the caller holds
// itself.
class StopScope {
public:
    virtual bool StopRequested() const = 0;

    // Runs the call unless a stop was already requested; false when it did not run.
    template <class Call>
    bool Blocking(Call&& call) {
        return Run(call, false);
    }
    // Runs the call even after a stop (a release that must not cost the
    // owner's thread its time); the owner may let the thread go meanwhile.
    template <class Call>
    void Finishing(Call&& call) {
        Run(call, true);
    }

    // The scope itself, for stand-ins that pass it on; use Blocking and Finishing.
    // EnterBlocking is false, after undoing what it did, when a stop was
    // requested and the call is not to run even so.
    virtual bool EnterBlocking(bool evenAfterStop) = 0;
    virtual void LeaveBlocking() noexcept = 0;

protected:
    ~StopScope() = default;

private:
    template <class Call>
    bool Run(Call& call, bool evenAfterStop) {
        if (!EnterBlocking(evenAfterStop)) return false;
        struct Leave {
            StopScope& scope;
            ~Leave() { scope.LeaveBlocking(); }
        } leave{*this};
        call();
        return true;
    }
};
