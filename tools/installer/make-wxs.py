#!/usr/bin/env python3
"""make-wxs.py --arch x86|x64 --version V --upgrade-code GUID --resources DIR
   --olemisc N --appid GUID --i686-bin DIR [--x86_64-bin DIR] -o OUT.wxs

Writes the WiX source of a per-machine MSI package for wixl. The package's
own Registry table writes what the module's self-registration writes (its
registry scripts, and the type library's and its interfaces' entries), so
that nothing runs DllRegisterServer at installation: the x86 package for the
32-bit DLL and host, the x64 package for the 64-bit DLL and host with the
32-bit DLL in x86\\ and its entries in the 32-bit registry view.

The registry scripts are read in the kit's registrar's language: keys,
`val NAME = s 'text'` for named values, `= s 'text'` for a key's default
value, NoRemove/ForceRemove marks. A key that gets no value (Programmable,
Control) is made and removed by a `*` row. %MODULE%, %APPID% and %OLEMISC%
are replaced as the module replaces them."""
import argparse
import os
import re
import uuid
from xml.sax.saxutils import quoteattr

# The universal marshaler that type-library registration names for every
# dual interface.
AUTOMATION_PROXY = "{00020424-0000-0000-C000-000000000046}"
# Stable component identities: the same component of the same package keeps its GUID.
COMPONENT_NAMESPACE = uuid.UUID("9d6f3a52-5a0b-4c1e-8f57-2a3c7d1e4b60")
# Keys the 64-bit and 32-bit views keep apart; all others are shared.
VIEW_KEYS = ("CLSID\\", "Interface\\")

TOKEN = re.compile(r"\s*(?:'((?:[^']|'')*)'|([{}=])|([^\s{}=']+))")


def tokens(text):
    position, found = 0, []
    text = text.rstrip()
    while position < len(text):
        match = TOKEN.match(text, position)
        if not match:
            raise SystemExit(f"registry script: cannot read from {text[position:position + 20]!r}")
        quoted, symbol, word = match.groups()
        found.append(("text", quoted.replace("''", "'")) if quoted is not None else ("sym", symbol or word))
        position = match.end()
    return found


def script_rows(text, replacements):
    """(key, name or "", value) for every value, and (key, "*", None) for each
    key that holds neither a value nor a key."""
    items = tokens(text)
    rows, position = [], 0

    def take():
        nonlocal position
        position += 1
        return items[position - 1]

    def peek():
        return items[position] if position < len(items) else (None, None)

    def replaced(value):
        return re.sub(r"%(\w+)%", lambda m: replacements[m.group(1).upper()], value)

    def block(path):
        made = False
        take()  # {
        while peek() != ("sym", "}"):
            made |= entry(path)
        take()  # }
        return made

    def entry(path):
        kind, word = take()
        while kind == "sym" and word in ("NoRemove", "ForceRemove", "Delete"):
            kind, word = take()
        named = kind == "sym" and word == "val"
        if named:
            kind, word = take()
        key_name = replaced(word)
        value = None
        if peek() == ("sym", "="):
            take()
            kind, value_type = take()
            if value_type != "s":
                raise SystemExit(f"registry script: only string values are written, not {value_type}")
            value = replaced(take()[1])
        if named:
            rows.append((path, key_name, value))
            return True
        full = f"{path}\\{key_name}" if path else key_name
        if value is not None:
            rows.append((full, "", value))
        inner = block(full) if peek() == ("sym", "{") else False
        if value is None and not inner and path:
            rows.append((full, "*", None))
        return True

    kind, root = take()
    if root != "HKCR":
        raise SystemExit(f"registry script: root {root}, not HKCR")
    block("")
    # Containers such as CLSID and AppID hold what is written inside them;
    # only the keys written for their own sake stay as "*" rows.
    written = {key for key, name, value in rows if name != "*"}
    return [row for row in rows if row[1] != "*" or not any(k.startswith(row[0] + "\\") for k in written)]


def type_library_rows(idl, module, folder, platform):
    """What RegisterTypeLib writes for the library and each of its dual interfaces."""
    library = re.search(r"uuid\(([0-9A-Fa-f-]+)\),\s*version\((\d+\.\d+)\),[^\]]*helpstring\(\"([^\"]*)\"\)\s*\]\s*library",
                        idl)
    if not library:
        raise SystemExit("type library: no library block in the IDL")
    libid, version, help_text = "{" + library.group(1).upper() + "}", library.group(2), library.group(3)
    base = f"TypeLib\\{libid}\\{version}"
    shared = [(base, "", help_text), (f"{base}\\FLAGS", "", "0"), (f"{base}\\HELPDIR", "", folder)]
    viewed = [(f"{base}\\0\\{platform}", "", module)]
    for iid, name in re.findall(r"uuid\(([0-9A-Fa-f-]+)\),\s*dual,[^\]]*\]\s*interface\s+(\w+)", idl):
        key = "Interface\\{" + iid.upper() + "}"
        viewed += [(key, "", name), (f"{key}\\ProxyStubClsid", "", AUTOMATION_PROXY),
                   (f"{key}\\ProxyStubClsid32", "", AUTOMATION_PROXY), (f"{key}\\TypeLib", "", libid),
                   (f"{key}\\TypeLib", "Version", version)]
    return shared, viewed


def registry_xml(rows, indent):
    lines = []
    for key, name, value in rows:
        name_attribute = f" Name={quoteattr(name)}" if name else ""
        lines.append(f"{indent}<RegistryValue Root=\"HKCR\" Key={quoteattr(key)}{name_attribute} Type=\"string\" "
                     f"Value={quoteattr(value or '')}/>")
    return "\n".join(lines)


def component_guid(arch, name):
    return str(uuid.uuid5(COMPONENT_NAMESPACE, f"{arch}/{name}")).upper()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=("x86", "x64"), required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--upgrade-code", required=True)
    parser.add_argument("--resources", required=True)
    parser.add_argument("--olemisc", required=True)
    parser.add_argument("--appid", required=True)
    parser.add_argument("--i686-bin", required=True)
    parser.add_argument("--x86_64-bin")
    parser.add_argument("-o", dest="output", required=True)
    args = parser.parse_args()

    with open(f"{args.resources}/TavrinoLib.idl", encoding="utf-8") as f:
        idl = f.read()
    scripts = []
    for name in ("AppId.rgs", "TavrinoGadget.rgs", "TavrinoGadgetPropPage.rgs"):
        with open(f"{args.resources}/{name}", encoding="utf-8") as f:
            scripts.append(f.read())

    def module_rows(file_id, platform):
        replacements = {"MODULE": f"[#{file_id}]", "APPID": "{" + args.appid.upper() + "}", "OLEMISC": args.olemisc}
        rows = [row for script in scripts for row in script_rows(script, replacements)]
        shared_library, viewed_library = type_library_rows(idl, f"[#{file_id}]", "[INSTALLDIR]", platform)
        viewed = [row for row in rows if row[0].startswith(VIEW_KEYS)] + viewed_library
        shared = [row for row in rows if not row[0].startswith(VIEW_KEYS)] + shared_library
        return viewed, shared

    # wixl finds a file only by a path relative to its source file's folder.
    def source(path):
        return quoteattr(os.path.relpath(path, os.path.dirname(os.path.abspath(args.output))))

    x64 = args.arch == "x64"
    main_bin = args.x86_64_bin if x64 else args.i686_bin
    win64 = "yes" if x64 else "no"
    viewed, shared = module_rows("MainDll", "win64" if x64 else "win32")
    # The keys both views share are written once, by the component of the package's own architecture.
    main_registry = registry_xml(viewed + shared, "                    ")
    x86_folder = ""
    x86_ref = ""
    if x64:
        viewed32, _ = module_rows("X86Dll", "win32")
        x86_folder = f"""
                <Directory Id="X86DIR" Name="x86">
                    <Component Id="X86Dll" Guid="{component_guid(args.arch, 'X86Dll')}" Win64="no">
                        <File Id="X86Dll" Name="Tavrino.dll" Source={source(args.i686_bin + '/Tavrino.dll')} KeyPath="yes"/>
{registry_xml(viewed32, "                        ")}
                    </Component>
                </Directory>"""
        x86_ref = '\n            <ComponentRef Id="X86Dll"/>'

    program_files = "ProgramFiles64Folder" if x64 else "ProgramFilesFolder"
    text = f"""<?xml version="1.0" encoding="utf-8"?>
<!-- Generated by make-wxs.py from the module's registry scripts and type library source. -->
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
    <Product Id="*" Name="Tavrino" Language="1033" Version="{args.version}" Manufacturer="The Tavrino developers"
             UpgradeCode="{args.upgrade_code}">
        <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
                 Description="Tavrino news ticker ({args.arch})"/>
        <MajorUpgrade DowngradeErrorMessage="A newer version of Tavrino is already installed."/>
        <Media Id="1" Cabinet="Tavrino.cab" EmbedCab="yes"/>
        <Property Id="ARPNOMODIFY" Value="1"/>
        <Directory Id="TARGETDIR" Name="SourceDir">
            <Directory Id="ProgramMenuFolder"/>
            <Directory Id="{program_files}">
            <Directory Id="INSTALLDIR" Name="Tavrino">
                <Component Id="Host" Guid="{component_guid(args.arch, 'Host')}" Win64="{win64}">
                    <File Id="Host" Name="tavrino-host.exe" Source={source(main_bin + '/tavrino-host.exe')} KeyPath="yes">
                        <Shortcut Id="StartMenuShortcut" Directory="ProgramMenuFolder" Name="Tavrino"
                                  WorkingDirectory="INSTALLDIR" Advertise="no"/>
                    </File>
                </Component>
                <Component Id="MainDll" Guid="{component_guid(args.arch, 'MainDll')}" Win64="{win64}">
                    <File Id="MainDll" Name="Tavrino.dll" Source={source(main_bin + '/Tavrino.dll')} KeyPath="yes"/>
{main_registry}
                </Component>{x86_folder}
            </Directory>
            </Directory>
        </Directory>
        <Feature Id="Tavrino" Title="Tavrino" Level="1">
            <ComponentRef Id="Host"/>
            <ComponentRef Id="MainDll"/>{x86_ref}
        </Feature>
    </Product>
</Wix>
"""
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)


main()
