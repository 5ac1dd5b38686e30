// The registry keys of the client option store: options preferences, the engine filter and the product's
// configuration with its per-user copy.
#pragma once

#include "foundation/RegistryPrefs.h"

namespace webaccess {

// HKEY_CURRENT_USER "Software\<company key>\Options\Preferences".
class QuorvantaOptionsPrefs : public foundation::Registry {
public:
    QuorvantaOptionsPrefs();
};

// HKEY_CURRENT_USER "Software\<company key>\Options\Engine Filter": the language-pair filter.
class EngineFilterPrefs : public foundation::Registry {
public:
    EngineFilterPrefs();
};

// "Software\Quorvanta\Configuration\Wendlemark" of the machine, read after the user's copy and written to it.
// The brand word is never followed by the package here.
class WendlemarkPreference : public foundation::ConfigPrefs {
public:
    WendlemarkPreference();
};

}  // namespace webaccess
