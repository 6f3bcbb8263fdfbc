#pragma once
#include "kit/ComPtr.h"
#include "ticker/SidebarHostInterfaces.h"
#include <ocidl.h>

struct GadgetState;

// What the control tells the sidebar host and answers it: its title, size
// limits and picture when it is given a client site, the host's commands
// (the about box), and the site that IObjectWithSite is given.
class GadgetHost : public IPluginCommandSink, public IObjectWithSite {
public:
    using interface_type = IPluginCommandSink;

    // IPluginCommandSink
    STDMETHODIMP OnCommand(LONG code) override;
    STDMETHODIMP OnHostNotice(LONG value) override;
    STDMETHODIMP OnHostQuery(LONG value) override;

    // IObjectWithSite
    STDMETHODIMP SetSite(IUnknown* site) override;
    STDMETHODIMP GetSite(REFIID iid, void** site) override;

protected:
    ~GadgetHost() = default;
    // After the kit took a new client site: a sidebar host hears the title, the sizes and the picture.
    HRESULT TellHost();

private:
    virtual GadgetState& Shared() = 0;
};
