#pragma once
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"
#include <unknwn.h>
#include <new>
#include <type_traits>

// An entry of an interface table that answers the identifier of Interface with
// the method table of Through, a listed base that derives from Interface (for
// example IDispatch through a dual interface, IPersist through IPersistStreamInit).
template <class Interface, class Through>
struct via {};

namespace kit_detail {

template <class... Types>
struct type_list {};

// A listed base answers the identifier of its interface_type when it is a kit
// wrapper around an interface (dual<...>), else of itself.
template <class Base>
struct answer_of {
    using type = Base;
};
template <class Base>
    requires requires { typename Base::interface_type; }
struct answer_of<Base> {
    using type = typename Base::interface_type;
};

template <class Entry>
struct entry {
    using base = Entry;
    using answer = typename answer_of<Entry>::type;
    static constexpr bool inherited = true;
};
template <class Interface, class Through>
struct entry<via<Interface, Through>> {
    using base = Through;
    using answer = Interface;
    static constexpr bool inherited = false;
};

template <class Done, class... Entries>
struct bases_of {
    using type = Done;
};
template <class... Done, class First, class... Rest>
struct bases_of<type_list<Done...>, First, Rest...> {
    using type = typename std::conditional_t<entry<First>::inherited, bases_of<type_list<Done..., First>, Rest...>,
                                             bases_of<type_list<Done...>, Rest...>>::type;
};

template <class List>
struct inherit_all;
template <class... Bases>
struct inherit_all<type_list<Bases...>> : Bases... {};

template <class First, class... Rest>
struct first_of {
    using type = First;
};

}  // namespace kit_detail

// IUnknown for a COM object from its interface table, a list of the interfaces
// (or kit wrappers) the object derives from and of via<> entries, searched in
// order. The first entry is also the object's identity. An object made by
// CreateInstance with an outer object is aggregated: its interfaces delegate
// to the outer object, and the outer object holds it through a separate
// non-delegating IUnknown. Every live object holds a lock on the module.
//
// Derived may define Initialize(), which runs once after construction and
// whose failure ends the object, and FinalRelease(), which runs at the last
// release before the destructor, while the object is still whole.
template <class Derived, class... Entries>
class implements : public kit_detail::inherit_all<typename kit_detail::bases_of<kit_detail::type_list<>, Entries...>::type> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return outer_ ? outer_->QueryInterface(iid, out) : InternalQueryInterface(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return outer_ ? outer_->AddRef() : InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_ ? outer_->Release() : InternalRelease(); }

    // Makes an object as a class object does: aggregated into outer when one
    // is given (then only IUnknown may be asked for), initialised, and asked
    // for iid. An object whose initialisation fails, or that cannot give iid,
    // is destroyed again and the failure returned.
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
        Derived* object = nullptr;
        const HRESULT made = ComBoundary([&] {
            object = new Derived();
            return S_OK;
        });
        if (FAILED(made)) return made;
        object->outer_ = outer;
        object->InternalAddRef();
        HRESULT result = ComBoundary([&] { return object->Initialize(); });
        if (SUCCEEDED(result)) result = object->inner_.QueryInterface(iid, out);
        object->InternalRelease();
        return result;
    }

protected:
    implements() { Module::Lock(); }
    ~implements() { Module::Unlock(); }
    implements(const implements&) = delete;
    implements& operator=(const implements&) = delete;

    // The step after construction that may fail; the object is destroyed
    // again when it does. Construction itself only sets members.
    HRESULT Initialize() { return S_OK; }
    void FinalRelease() {}

    // The identity of the object as the outside sees it.
    IUnknown* ControllingUnknown() { return outer_ ? outer_ : Identity(); }

private:
    // While the last release tears the object down, stray AddRef/Release pairs
    // must not bring the count to zero a second time.
    static constexpr LONG Destroying = LONG(1) << 28;

    struct NonDelegating final : IUnknown {
        explicit NonDelegating(implements* owner) : owner_(owner) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return owner_->InternalQueryInterface(iid, out); }
        STDMETHODIMP_(ULONG) AddRef() override { return owner_->InternalAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return owner_->InternalRelease(); }
        implements* owner_;
    };

    Derived* Self() { return static_cast<Derived*>(this); }

    IUnknown* Identity() {
        using first = kit_detail::entry<typename kit_detail::first_of<Entries...>::type>;
        return static_cast<typename first::answer*>(static_cast<typename first::base*>(Self()));
    }

    template <class Entry>
    IUnknown* Lookup(REFIID iid) {
        using e = kit_detail::entry<Entry>;
        if (!IsEqualIID(iid, __uuidof(typename e::answer))) return nullptr;
        return static_cast<typename e::answer*>(static_cast<typename e::base*>(Self()));
    }

    HRESULT InternalQueryInterface(REFIID iid, void** out) {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        IUnknown* found = nullptr;
        if (IsEqualIID(iid, IID_IUnknown))
            found = outer_ ? static_cast<IUnknown*>(&inner_) : Identity();
        else
            (void)(((found = Lookup<Entries>(iid)) != nullptr) || ...);
        if (found == nullptr) return E_NOINTERFACE;
        found->AddRef();
        *out = found;
        return S_OK;
    }

    ULONG InternalAddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

    ULONG InternalRelease() {
        const LONG count = InterlockedDecrement(&references_);
        if (count == 0) {
            references_ = Destroying;
            Self()->FinalRelease();
            delete Self();
        }
        return static_cast<ULONG>(count);
    }

    NonDelegating inner_{this};
    IUnknown* outer_ = nullptr;
    LONG volatile references_ = 0;
};
