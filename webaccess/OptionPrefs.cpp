// Key paths of the client option store's registry keys.
#include "webaccess/OptionPrefs.h"

namespace webaccess {

QuorvantaOptionsPrefs::QuorvantaOptionsPrefs()
    : Registry(foundation::HKEY_CURRENT_USER, foundation::MakePreferencesKeyPath("Options"))
{
}

EngineFilterPrefs::EngineFilterPrefs()
    : Registry(foundation::HKEY_CURRENT_USER, "Software\\" + foundation::GetCompanyKeyName() + "\\Options\\Engine Filter")
{
}

WendlemarkPreference::WendlemarkPreference() : ConfigPrefs(foundation::MakeBrandConfigurationKeyPath("Wendlemark")) {}

}  // namespace webaccess
