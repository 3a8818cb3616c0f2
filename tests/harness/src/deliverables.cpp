// Lookup and golden files over the generated list of deliverables.
#include "harness/deliverables.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "generated_deliverables.hpp"

namespace harness {

// Every character other than an ASCII letter or digit becomes one underscore, so "a-b.c" gives
// "a_b_c". Names that differ only in such characters come out equal.
std::string test_name(const Deliverable& deliverable) {
    std::string name;
    for (char c : deliverable.name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name;
}

std::span<const Deliverable> deliverables() {
    return generated::deliverables;
}

const Deliverable* find_deliverable(std::string_view name) {
    // The loop goes by reference because the address of the element is returned: the caller gets a
    // pointer into the generated list, not to a copy.
    for (const Deliverable& deliverable : generated::deliverables) {
        if (deliverable.name == name) {
            return &deliverable;
        }
    }
    return nullptr;
}

std::string golden_output(const Deliverable& deliverable) {
    std::string path =
        std::string(generated::golden_dir) + "/" + std::string(deliverable.name) + ".txt";
    // Binary mode keeps the stored bytes unaltered, which a byte-for-byte comparison needs.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read golden file " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

const char* alloc_shim_path() {
    // An empty generated path means there is no shim.
    return generated::alloc_shim.empty() ? nullptr : generated::alloc_shim.data();
}

std::string_view alloc_shim_absent_reason() {
    return generated::alloc_shim_absent_reason;
}

}  // namespace harness
