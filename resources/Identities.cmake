# The system's own identifiers, chosen once and never changed: hosts keep the
# control's class identifier after registration. Every use (type library,
# registry scripts, code) is generated from these.
set(TAVRINO_CONTROL_CLSID C843E942-C907-476F-A82F-CA27C6451BCB)
set(TAVRINO_PAGE_CLSID FD16025B-B627-4466-A623-455DA0972941)
set(TAVRINO_GADGET_IID F8D0AEBB-34A3-4229-81BF-D8C43CCE2130)
set(TAVRINO_GADGET2_IID 64C0362F-C25A-4C8C-87DB-490D3BAAB6A0)
set(TAVRINO_LIBID 420BFBF2-458D-48DA-B74C-554ABAFA1863)
set(TAVRINO_APPID EDD3905E-A25F-40F6-922E-57E83095E07F)
# The MSI packages' upgrade codes, one for each architecture: a newer package
# of the same architecture replaces the older one.
set(TAVRINO_MSI_UPGRADE_CODE_X86 0845E2DC-B12F-4200-B6F2-09916B8381EF)
set(TAVRINO_MSI_UPGRADE_CODE_X64 A72E5396-03C7-42EB-8F49-2F58871DB3FB)
