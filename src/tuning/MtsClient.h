#pragma once

#include <string>

// A client of an MTS-ESP tuning master, on the master's shared library
// (libMTS) that a master installs: /usr/local/lib/libMTS.so on Linux,
// MTS-ESP\LIBMTS.dll in the Common Files folder on Windows. The environment
// variable KESTU_MTS_LIBRARY names another library instead (the tests' stand-in).
//
// Construction loads the library and registers as a client, destruction
// deregisters: both off the audio thread. What a note asks (hasMaster,
// frequency, shouldFilter) reads the master's tables and is safe on the
// audio thread. Without the library, or with one that lacks a function we
// need, the client is not connected and answers as if no master were there.
class MtsClient {
public:
    MtsClient();
    ~MtsClient();
    MtsClient(const MtsClient&) = delete;
    MtsClient& operator=(const MtsClient&) = delete;

    bool connected() const { return registered; }
    bool hasMaster() const;
    // The master's frequency for the key in Hz, 0 when there is none.
    double frequency(int key, int channel) const;
    // True when the master says the key plays nothing.
    bool shouldFilter(int key, int channel) const;
    // The master's scale name, empty without one.
    std::string scaleName() const;

    // The library a client loads: the variable's or the installed one.
    static std::string libraryPath();

private:
    using Action = void (*)();
    using Query = bool (*)();
    using NoteQuery = bool (*)(char, char);
    using Table = const double* (*)();
    using Name = const char* (*)();

    void* library = nullptr;
    bool registered = false;
    Action deregisterClient = nullptr;
    Query hasMasterFunction = nullptr;
    NoteQuery shouldFilterNote = nullptr;
    Table tuningTable = nullptr;
    Name scaleNameFunction = nullptr;
};
