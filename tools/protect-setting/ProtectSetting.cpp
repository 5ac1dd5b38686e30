// Stores a secret server setting ("DBConnect" or "GoogleTranslateKey") in protected form; the secret is read
// from standard input, so that it never shows in a process list or a shell history.
#include "foundation/RegistryPrefs.h"
#include "server/ServerSettings.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string usage = "usage: wendlemark-protect DBConnect|GoogleTranslateKey < secret\n";
    if (argc != 2) {
        std::cerr << usage;
        return 2;
    }
    std::string name = argv[1];
    if (name != "DBConnect" && name != "GoogleTranslateKey") {
        std::cerr << usage;
        return 2;
    }
    std::string secret;
    if (!std::getline(std::cin, secret)) {
        std::cerr << "wendlemark-protect: no secret on standard input\n";
        return 1;
    }
    if (!secret.empty() && secret.back() == '\r') {
        secret.pop_back();
    }
    if (!server::StoreProtectedSetting(name, secret)) {
        std::cerr << "wendlemark-protect: cannot store " << name << " in HKEY_LOCAL_MACHINE\\"
                  << foundation::kServerKeyPath << "\n";
        return 1;
    }
    std::cout << "Stored " << name << " in protected form in HKEY_LOCAL_MACHINE\\" << foundation::kServerKeyPath << "\n";
    return 0;
}
