// A list of a size known when it is made, on the stack up to N items and on
// the heap past that: the snapshots the scene takes thousands of times a
// frame (an object's components before a hook may change them) most often
// fit the stack and allocate nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

template <class T, size_t N>
class SmallList {
public:
    explicit SmallList(size_t size) {
        if (size > N) {
            heap_.resize(size);
            data_ = heap_.data();
        }
    }
    SmallList(const SmallList&) = delete;  // data_ may point into this very object
    SmallList& operator=(const SmallList&) = delete;

    T& operator[](size_t i) { return data_[i]; }

private:
    T stack_[N]{};
    std::vector<T> heap_;
    T* data_ = stack_;
};

}  // namespace engine
