// A throwaway folder for one test, unique per process and instance, deleted afterwards.
// Every test, benchmark and fuzzer takes its files from one of these: fixed
// names under the temporary folder collide when copies of the suite run at once.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace test {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix) {
        static std::atomic<int> n{0};
        dir_ = std::filesystem::temp_directory_path() /
               (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~ScratchDir() {
        // Tests take permissions away; give them back so an ordinary user can
        // clean up. Links are left alone: they may point out of the folder.
        namespace fs = std::filesystem;
        std::error_code ec, each;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, each);
        for (auto it = fs::recursive_directory_iterator(dir_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink(each))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, each);
        }
        fs::remove_all(dir_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return dir_; }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

private:
    std::filesystem::path dir_;
};

}  // namespace test
