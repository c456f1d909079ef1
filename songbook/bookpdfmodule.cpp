// SPDX-License-Identifier: GPL-3.0-or-later
// melvora-cli's way to a PDF: the drawing, which takes Qt, lives in a module loaded only when a
// songbook is asked for, so every other command starts without Qt's libraries (in a fifth of the
// time and a third of the memory).
#include "songbook/bookpdf.h"

#include "melvoraversion.h"

#include <filesystem>
#include <optional>

#include <dlfcn.h>

namespace melvora {

namespace {

struct Module {
    BookPdfFunction *draw = nullptr;
    std::string failure;
};

std::string programFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string() + "/";
}

Module load()
{
    const std::string folder = programFolder();
    // Beside the program in the build tree, in its library folder once installed.
    const std::string candidates[] = {folder + BookPdfModuleName,
                                      folder + MELVORA_INSTALLED_MODULES + BookPdfModuleName};
    std::string failure;
    for (const std::string &path : candidates) {
        if (!std::filesystem::exists(path))
            continue;
        void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            failure = ::dlerror();
            continue;
        }
        auto *version =
            reinterpret_cast<BookPdfVersionFunction *>(::dlsym(handle, BookPdfVersionSymbol));
        auto *draw = reinterpret_cast<BookPdfFunction *>(::dlsym(handle, BookPdfSymbol));
        // A module of another version may see a book laid out otherwise.
        if (!version || !draw || std::string(version()) != melvora::MelvoraVersion) {
            failure = path + " belongs to another version of Melvora";
            continue;
        }
        return {draw, {}};
    }
    if (failure.empty())
        failure = std::string("its module ") + BookPdfModuleName + " is not installed";
    return {nullptr, "this melvora-cli cannot write PDF: " + failure};
}

const Module &module()
{
    static const Module loaded = load();
    return loaded;
}

} // namespace

Result<void> bookPdfReady()
{
    if (!module().draw)
        return Error{ErrorKind::Other, module().failure, {}};
    return {};
}

Result<std::string> bookPdf(const Book &book, const BookOptions &options)
{
    if (!module().draw)
        return Error{ErrorKind::Other, module().failure, {}};
    std::string pdf, error;
    if (!module().draw(book, options, pdf, error))
        return Error{ErrorKind::Other, error, {}};
    return pdf;
}

} // namespace melvora
