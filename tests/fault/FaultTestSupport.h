#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace faulttest {

using testsupport::TempFolder;
using testsupport::readFile;

// The log's entries, each as its lines (the asterisk line first, the closing
// empty line dropped).
std::vector<std::vector<std::string>> logEntries(const std::string& logText);

// Records what the fault message would have shown.
struct ShownMessage {
    std::string caption;
    std::string text;
};
std::vector<ShownMessage>& shownMessages();
void recordMessage(const char* caption, const std::string& text);

// Messages recorded instead of shown and a fresh log folder for each test;
// every hook is reset afterwards.
class FaultReportingTest : public ::testing::Test {
protected:
    TempFolder logFolder;
    void SetUp() override;
    void TearDown() override;
    std::vector<std::vector<std::string>> entries() const;
};

#ifndef _WIN32
// Runs run in a forked child (without core files) and returns its wait
// status; the child exits with 0 if run returns.
int statusOfChild(void (*run)());
#endif

// Code that faults, out of line so the fault happens where the test says.
void writeTo(volatile int* address);
int readFrom(const volatile int* address);
void callAt(void* code);
int divide(int dividend, int divisor);
double divideUnmasked(int trap, double dividend, double divisor);
double multiplyUnmasked(int trap, double left, double right);
[[noreturn]] void illegalInstruction();
void writeToNull();
int divideByZero();

// A page that may be neither read, written nor run.
class ProtectedPage {
public:
    ProtectedPage();
    ~ProtectedPage();
    ProtectedPage(const ProtectedPage&) = delete;
    ProtectedPage& operator=(const ProtectedPage&) = delete;
    char* address() const { return address_; }

private:
    char* address_;
};

} // namespace faulttest
