#include "platform/web/page_hooks.h"

#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/prefs.h"

namespace engine {
namespace {
const Prefs* g_store = nullptr;
std::string g_reply;
}  // namespace

void ExposeStoreToPage(const Prefs* store) { g_store = store; }

}  // namespace engine

// {"inMemory": false, "values": {"key": 12, ...}}; floats as numbers, texts as strings.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hf_store_json() {
    nlohmann::json out = {{"inMemory", true}, {"values", nlohmann::json::object()}};
    if (const engine::Prefs* store = engine::g_store) {
        out["inMemory"] = store->InMemory();
        for (const auto& [key, v] : store->All()) {
            switch (v.type) {
                case engine::Prefs::Value::Type::Int: out["values"][key] = v.i; break;
                case engine::Prefs::Value::Type::Float: out["values"][key] = v.f; break;
                case engine::Prefs::Value::Type::String: out["values"][key] = v.s; break;
            }
        }
    }
    engine::g_reply = out.dump();
    return engine::g_reply.c_str();
}
