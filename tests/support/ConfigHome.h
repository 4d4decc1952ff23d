/*
 * Makes a temporary directory, points the variable at it for the object's lifetime, then puts the
 * old value back and deletes the directory. The path, read and write helpers let a test plant or
 * inspect files there. The environment is shared by the whole process, so code under test must
 * look the variable up while the object lives, and overlapping objects must be nested.
 */
#pragma once

// A fresh, private $XDG_CONFIG_HOME for one test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class ScopedConfigHome {
public:
    ScopedConfigHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestu-config-XXXXXX").string();
        // mkdtemp replaces the X's in place, so afterwards the pattern itself holds the
        // directory's name.
        root = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            previous = old;
        setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~ScopedConfigHome()
    {
        if (previous)
            setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    std::string path(const std::string& name) const { return root + "/" + name; }
    std::string settingsFile() const { return path("Kestu/settings"); }

    std::string read(const std::string& file) const
    {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const std::string& file, const std::string& contents) const
    {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }
    void write(const std::string& file, const std::vector<unsigned char>& contents) const
    {
        write(file, std::string(contents.begin(), contents.end()));
    }

private:
    std::string root;
    std::optional<std::string> previous;
};
