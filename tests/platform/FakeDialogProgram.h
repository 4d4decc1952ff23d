#pragma once

// Stand-ins for the desktop's dialog programs: scripts in a private folder
// that is all of PATH, each recording its arguments and answering as told.
// Scripts call other programs by full path (/bin/sleep).

#include "support/EnvironmentVariable.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class FakeDialogPrograms {
public:
    FakeDialogPrograms() : path_("PATH", bin_.path().c_str()), display_("DISPLAY", nullptr) {}

    // Installs `name` (zenity, kdialog, xdg-open) running `body` after it
    // has appended its arguments to the record. A zenity fake lists the
    // optional options when asked for its help.
    void install(const std::string& name, const std::string& body)
    {
        const std::string script = bin_.file(name);
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "[ \"$1\" = --help-general ] && { echo '  --modal'; echo '  --attach=WINDOW'; exit 0; }\n"
            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << record() << "'\n"
            << "echo -- >> '" << record() << "'\n"
            << body << "\n";
        out.close();
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    // Each start's arguments, in order.
    std::vector<std::vector<std::string>> starts() const
    {
        std::vector<std::vector<std::string>> result(1);
        std::ifstream in(record());
        for (std::string line; std::getline(in, line);) {
            if (line == "--")
                result.emplace_back();
            else
                result.back().push_back(line);
        }
        result.pop_back();
        return result;
    }

    std::string record() const { return bin_.file("record"); }
    std::string file(const std::string& name) const { return bin_.file(name); }
    const std::string& folder() const { return bin_.path(); }

private:
    testsupport::TempFolder bin_;
    ScopedEnvironmentVariable path_;
    ScopedEnvironmentVariable display_;
};
