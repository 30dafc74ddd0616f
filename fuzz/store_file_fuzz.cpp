// Store files of any bytes (a damaged or foreign file, or a WAL beside it):
// opening never crashes, a file that is set aside keeps every byte, and a
// store that opens for writing keeps what it is given across a reopen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "platform/store/prefs.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void Spill(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const test::ScratchDir scratch("hf_fuzz_store");
    const fs::path dir = scratch / "store";
    const fs::path file = dir / "prefs.db";
    fs::remove_all(dir);
    fs::create_directories(dir);

    // "WAL!" splits the input into the file and the WAL found beside it.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find("WAL!");
    const std::string main = bytes.substr(0, split);
    Spill(file, main);
    if (split != std::string::npos) Spill(dir / "prefs.db-wal", bytes.substr(split + 4));

    bool writable = false;
    {
        auto prefs = engine::Prefs::Open(file);
        writable = !prefs->InMemory();
        if (writable) {
            prefs->SetInt("coins", 41);
            prefs->SetString("CheckEvolve", "work");
            prefs->Commit();
            if (prefs->HasPendingWrites()) std::abort();
        }
    }
    // A file that was set aside holds exactly what was there.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos && Slurp(entry.path()) != main) {
            std::abort();
        }
    }
    if (writable) {
        auto again = engine::Prefs::Open(file);
        if (again->InMemory() || again->GetInt("coins") != 41 || again->GetString("CheckEvolve") != "work")
            std::abort();
    }
    return 0;
}
