#pragma once
// The registry script language of the module's REGISTRY resources, parsed
// into a tree. Pure logic: no <windows.h>.
//
//   HKCR
//   {
//       NoRemove CLSID
//       {
//           ForceRemove '{...}' = s 'Name'
//           {
//               val AppID = s '%APPID%'
//               InprocServer32 = s '%MODULE%' { val ThreadingModel = s 'Apartment' }
//           }
//       }
//   }
//
// Names and values are bare words or 'quoted' ('' stands for one quote).
// %NAME% inside a name or value is replaced by the value supplied for NAME
// (matched without regard to case; %% is a single %). Replacement happens
// inside one token, so a supplied value can never change the script's shape.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RegistryMark { None, NoRemove, ForceRemove };

struct RegistryValue {
    enum class Kind { String, Number };
    std::u16string Name;  // empty for the key's default value
    Kind Type = Kind::String;
    std::u16string Text;
    uint32_t Number = 0;
};

struct RegistryKey {
    RegistryMark Mark = RegistryMark::None;
    std::u16string Name;
    std::optional<RegistryValue> Default;
    std::vector<RegistryValue> Values;
    std::vector<RegistryKey> Subkeys;
};

struct RegistryRoot {
    std::u16string Name;  // as written: HKCR, HKEY_CLASSES_ROOT, HKCU, ...
    std::vector<RegistryKey> Keys;
};

struct RegistryReplacement {
    std::u16string Name;
    std::u16string Value;
};

struct RegistryScript {
    std::vector<RegistryRoot> Roots;
};

// The parsed script, or nothing with a reason in error. A key name must be
// non-empty and hold no backslash: each key of the script is exactly one key.
std::optional<RegistryScript> ParseRegistryScript(std::u16string_view text,
                                                  const std::vector<RegistryReplacement>& replacements,
                                                  std::string& error);

// Keys directly under a root that a script never deletes, whatever its marks say.
bool IsProtectedRegistryKey(std::u16string_view name);
