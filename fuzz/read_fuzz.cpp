// libFuzzer target: any bytes at all go through the data file reader.
// Besides the sanitizers it checks that CR bytes change nothing, since the
// reader drops them before it counts or looks at anything.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/file_io.h"

// The reader polls the message pump by the kit's clock; here there is no
// window to close and no time passes.
int ProcessMessage() { return 0; }
int GetNowCount() { return 0; }

namespace {

constexpr int TargetCount = 60;  // more than any file of the hall holds
// fmemopen wants a buffer of at least one byte, even for an empty input.
constexpr uint8_t oneByte[1] = {0};

void ReadAll(const uint8_t* data, size_t size, int (&values)[TargetCount]) {
    for (int& value : values) value = -7;
    int* targets[TargetCount];
    for (int i = 0; i < TargetCount; ++i) targets[i] = &values[i];
    FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : oneByte), size ? size : 1, "rb");
    if (file == nullptr) abort();
    if (size == 0) getc(file);
    if (ReadValuesFrom(file, targets).window == Window::Gone) abort();  // the stand-in pump never closes
    fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int values[TargetCount];
    ReadAll(data, size, values);

    std::vector<uint8_t> withoutCr;
    for (size_t i = 0; i < size; ++i)
        if (data[i] != '\r') withoutCr.push_back(data[i]);
    int valuesWithoutCr[TargetCount];
    ReadAll(withoutCr.data(), withoutCr.size(), valuesWithoutCr);
    if (memcmp(values, valuesWithoutCr, sizeof values) != 0) abort();
    return 0;
}
