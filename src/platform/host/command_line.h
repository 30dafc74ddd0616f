// A small command-line parser: the program declares its flags, each with a
// help line, and gets one clear error line for anything unknown or malformed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class CommandLine {
public:
    explicit CommandLine(std::string program) : program_(std::move(program)) {}

    // --name (no value)
    void Switch(std::string name, bool* out, std::string help);
    // --name VALUE, or --name=VALUE; `metavar` names the value in the help.
    void Text(std::string name, std::string metavar, std::optional<std::string>* out, std::string help);
    void Integer(std::string name, std::string metavar, std::optional<int64_t>* out, std::string help,
                 int64_t min = INT64_MIN, int64_t max = INT64_MAX);
    void Unsigned(std::string name, std::string metavar, std::optional<uint64_t>* out, std::string help);
    void Number(std::string name, std::string metavar, std::optional<double>* out, std::string help,
                double min = -1e300, double max = 1e300);
    // --name WIDTHxHEIGHT (640x480), each side a whole number from 1 to `max`.
    void Size(std::string name, std::string metavar, std::optional<std::pair<int, int>>* out,
              std::string help, int max);

    // Parses the arguments; on error returns the one-line message naming the flag.
    std::optional<std::string> Parse(int argc, const char* const* argv);
    std::string Help() const;

private:
    struct Flag {
        std::string name;
        std::string metavar;  // empty for switches
        std::string help;
        std::function<std::optional<std::string>(std::string_view)> apply;  // returns an error
    };
    const Flag* FindFlag(std::string_view name) const;

    std::string program_;
    std::vector<Flag> flags_;
};

}  // namespace engine
