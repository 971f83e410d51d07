// Subcommands of dravelton-bench register themselves here.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

using Command = std::function<int(const std::vector<std::string>& args)>;

struct Registration {
    Registration(const char* name, const char* usage, Command run);
};

// Seconds of the steady clock since an arbitrary start.
double Now();

// The median of the times (the middle one after sorting).
double Median(std::vector<double> times);
// `s` in single quotes for the shell.
std::string ShellQuote(const std::string& s);
// The path of this executable (to run its own gen-csv).
std::string SelfPath();

// Writes n records of the gen-csv member list to `path`; 0 on success.
int WriteGenCsv(long long n, const std::string& path);

// Whether mawk, the peer of many benchmarks, runs here; says how to install it when not.
bool HaveMawk();

} // namespace bench
