#pragma once

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace quelmora::images {

// libjpeg's error exit must not return: it jumps back to the setjmp of the call under way. Functions that arm
// it keep only trivial locals, so that the jump skips no destructor, and their callers raise the exception.
struct JpegErrorExit {
    jpeg_error_mgr manager; // first member: libjpeg hands the handler a pointer to it
    std::jmp_buf jump;

    // Sets up `manager` with the jump and without messages on standard error; returns it for `info.err`.
    jpeg_error_mgr* install() {
        jpeg_std_error(&manager);
        manager.error_exit = [](j_common_ptr info) {
            std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1);
        };
        // Warnings are counted by libjpeg and otherwise ignored: a picture whose data ends early is still
        // shown.
        manager.output_message = [](j_common_ptr) {};
        return &manager;
    }
};

} // namespace quelmora::images
