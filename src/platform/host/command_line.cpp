/*
 * Turns the program's arguments into typed option values and builds the help text from the same
 * list of flags. Each registration call appends a flag with a closure that checks the text and
 * writes through the caller's pointer; Parse finds the flag for an argument and runs its closure.
 * Flags must therefore be registered before Parse, and the options they point to must still exist
 * then. A closure reports failure as the tail of a sentence, which Parse completes with the flag's
 * name. Parsing stops at the first error, but values stored before it stay set.
 */
#include "platform/host/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/echo_text.h"

namespace engine {

// The empty metavar marks a flag without a value: Parse then refuses "--help=1" and leaves the
// next argument alone.
void CommandLine::Switch(std::string name, bool* out, std::string help) {
    flags_.push_back(
        {std::move(name), "", std::move(help), [out](std::string_view) -> std::optional<std::string> {
             *out = true;
             return std::nullopt;
         }});
}

void CommandLine::Text(std::string name, std::string metavar, std::optional<std::string>* out,
                       std::string help) {
    flags_.push_back({std::move(name), std::move(metavar), std::move(help),
                      [out](std::string_view v) -> std::optional<std::string> {
                          // "--store=" arrives here as an empty text; refusing it means a set
                          // option is never empty.
                          if (v.empty()) return "needs a non-empty value";
                          *out = std::string(v);
                          return std::nullopt;
                      }});
}

void CommandLine::Integer(std::string name, std::string metavar, std::optional<int64_t>* out,
                          std::string help, int64_t min, int64_t max) {
    flags_.push_back({std::move(name), std::move(metavar), std::move(help),
                      [out, min, max](std::string_view v) -> std::optional<std::string> {
                          int64_t n = 0;
                          auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                          // from_chars stops at the first character it cannot use, so "12x" parses
                          // as 12 and only the end check rejects it. A number too large for 64
                          // bits fails through ec.
                          if (ec != std::errc() || end != v.data() + v.size() || v.empty())
                              return "expects an integer, got \"" + EchoText(v) + "\"";
                          if (n < min || n > max)
                              return "expects a value from " + std::to_string(min) + " to " +
                                     std::to_string(max) + ", got " + EchoText(v);
                          *out = n;
                          return std::nullopt;
                      }});
}

void CommandLine::Unsigned(std::string name, std::string metavar, std::optional<uint64_t>* out,
                           std::string help) {
    flags_.push_back({std::move(name), std::move(metavar), std::move(help),
                      [out](std::string_view v) -> std::optional<std::string> {
                          uint64_t n = 0;
                          // For an unsigned type from_chars accepts no minus sign, so "-1" is an
                          // error instead of wrapping round to a huge value.
                          auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                          if (ec != std::errc() || end != v.data() + v.size() || v.empty())
                              return "expects a non-negative integer, got \"" + EchoText(v) + "\"";
                          *out = n;
                          return std::nullopt;
                      }});
}

void CommandLine::Number(std::string name, std::string metavar, std::optional<double>* out, std::string help,
                         double min, double max) {
    flags_.push_back({std::move(name), std::move(metavar), std::move(help),
                      [out, min, max](std::string_view v) -> std::optional<std::string> {
                          // strtod needs a terminating zero, which a string_view does not promise.
                          const std::string text(v);
                          char* end = nullptr;
                          const double d = std::strtod(text.c_str(), &end);
                          // strtod also reads "nan" and "inf", and turns "1e999" into infinity. A
                          // NaN would pass the range check below, as both comparisons are false
                          // for it.
                          if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(d))
                              return "expects a number, got \"" + EchoText(text) + "\"";
                          if (d < min || d > max)
                              return "expects a value from " + std::to_string(min) + " to " +
                                     std::to_string(max) + ", got " + EchoText(text);
                          *out = d;
                          return std::nullopt;
                      }});
}

void CommandLine::Size(std::string name, std::string metavar, std::optional<std::pair<int, int>>* out,
                       std::string help, int max) {
    flags_.push_back({std::move(name), std::move(metavar), std::move(help),
                      [out, max](std::string_view v) -> std::optional<std::string> {
                          const std::string wanted = "expects WIDTHxHEIGHT, each from 1 to " +
                                                     std::to_string(max) + ", got \"" + EchoText(v) + "\"";
                          // "540x960" splits into "540" and "960". In "1x2x3" the second part is
                          // "2x3", which fails because parsing ends at its x.
                          const size_t x = v.find('x');
                          if (x == std::string_view::npos) return wanted;
                          auto whole = [max](std::string_view part, int& n) {
                              auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
                              return !part.empty() && ec == std::errc() && end == part.data() + part.size() &&
                                     n >= 1 && n <= max;
                          };
                          int width = 0, height = 0;
                          if (!whole(v.substr(0, x), width) || !whole(v.substr(x + 1), height)) return wanted;
                          *out = std::make_pair(width, height);
                          return std::nullopt;
                      }});
}

// Names must match exactly; if one is registered twice, the first entry wins.
const CommandLine::Flag* CommandLine::FindFlag(std::string_view name) const {
    for (const Flag& f : flags_)
        if (f.name == name) return &f;
    return nullptr;
}

std::optional<std::string> CommandLine::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits, so "--store=a=b" gives the value "a=b".
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const Flag* flag = FindFlag(arg);
        if (!flag) {
            const std::string what = arg.rfind("-", 0) == 0 ? "unknown flag " : "unexpected argument ";
            return what + EchoText(arg) + " (see --help)";
        }
        std::string_view value;
        if (flag->metavar.empty()) {
            if (inlineValue) return "flag " + flag->name + " takes no value";
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like: "--seed --headless" hands
            // "--headless" to the number parser, which refuses it.
            value = argv[++i];
        } else {
            return "flag " + flag->name + " needs a value " + flag->metavar;
        }
        if (auto error = flag->apply(value)) return "flag " + flag->name + " " + *error;
    }
    return std::nullopt;
}

std::string CommandLine::Help() const {
    std::string out = "Usage: " + program_ + " [options]\n\nOptions:\n";
    for (const Flag& f : flags_) {
        std::string left = "  " + f.name + (f.metavar.empty() ? "" : " " + f.metavar);
        // "  --help" is padded from 8 to 24 characters. "  --soak-rss-limit PERCENT" already has
        // 26, so it gets two spaces and its help starts further right.
        if (left.size() < 24)
            left.resize(24, ' ');
        else
            left += "  ";
        out += left + f.help + "\n";
    }
    return out;
}

}  // namespace engine
