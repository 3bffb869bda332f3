/*
 * Keeps the picture text an import is about to replace as a file, and later turns that file back
 * into the same text. keepPicture writes a decoded image only when encoding it again gives the
 * identical text, and the raw text otherwise; the extension records which, and keptPictureText
 * relies on it to choose the way back. Reading goes from the name to the opened folder, then to
 * the opened file, whose type, size and contents are checked through one descriptor, so the file
 * that is checked is the file that is read.
 */
#include "import/KeptPicture.h"

#include "images/Base64.h"
#include "import/OpenFile.h"
#include "import/PictureSniff.h"
#include "import/PrivateFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

// An empty result means the kind is not kept as an image: keepPicture then falls back to ".txt",
// and keptPictureText finds no match with the extension and refuses.
std::string_view extensionOf(FileKind kind) {
    switch (kind) {
    case FileKind::Jpeg:
        return "jpg";
    case FileKind::Bmp:
        return "bmp";
    default:
        return {};
    }
}

// Writes `bytes` under "<code>.<extension>" in `folder`, or "<code>-N.<extension>" with the first N free.
fs::path writeUnderFreeName(const fs::path& folder, int code, std::string_view extension,
                            std::string_view bytes) {
    // For code 123 the names tried are 123.jpg, 123-2.jpg, 123-3.jpg and so on. A taken name is
    // learnt from the failed creation itself, not from a look beforehand.
    for (int n = 1;; ++n) {
        std::string name = std::to_string(code);
        if (n > 1)
            name.append("-").append(std::to_string(n));
        name.append(".").append(extension);
        fs::path file = folder / name;
        try {
            writePrivateFile(file, bytes, FileCreation::New,
                             "não foi possível guardar a imagem anterior em " + file.string());
            return file;
        } catch (const std::system_error& e) {
            // Any other error, such as a full disk, would come back for each name and keep the
            // loop going for ever.
            if (e.code() != std::errc::file_exists)
                throw;
        }
    }
}

// A file descriptor closed when it goes out of scope.
[[noreturn]] void refuse(const std::string& why, const fs::path& file) {
    throw KeptPictureRefused("a imagem anterior " + why + "; ela não foi lida: " + file.string());
}

[[noreturn]] void raiseReadError(int error, const fs::path& file) {
    throw std::system_error(error, std::generic_category(),
                            "não foi possível ler a imagem guardada " + file.string());
}

// The name of `file` when it lies right inside `keptFolder`, as keepPicture writes it.
std::string nameInside(const fs::path& keptFolder, const fs::path& file) {
    // Only the last folder name is compared, so /a/kept/5.jpg is accepted for a keptFolder of
    // /b/kept. That works because openKept uses the returned name alone, inside keptFolder.
    const bool climbs = std::any_of(file.begin(), file.end(),
                                    [](const fs::path& part) { return part == ".." || part == "."; });
    std::string name = file.filename().string();
    if (climbs || name.empty() || file.parent_path().filename() != keptFolder.filename())
        refuse("não está na pasta " + keptFolder.string() + " do relatório", file);
    return name;
}

// Opens the file without following a link and without waiting for a pipe's writer.
int openKept(const fs::path& keptFolder, const std::string& name, const fs::path& file) {
    // The file is opened relative to this descriptor, so renaming or swapping the folder
    // afterwards does not change where the name is looked up.
    const OpenFile folder(::open(keptFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        // With O_DIRECTORY, a link may be reported as ENOTDIR instead of ELOOP, so both are taken
        // as a refusal.
        if (errno == ELOOP || errno == ENOTDIR)
            refuse("está numa pasta que é um link simbólico", file);
        raiseReadError(errno, file);
    }
    const int opened =
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        if (errno == ELOOP)
            refuse("é um link simbólico", file);
        raiseReadError(errno, file);
    }
    // The caller owns the descriptor and must close it.
    return opened;
}

// read may return less than asked, so it is repeated until `size` bytes are in, and again after a
// signal. A file that shrank meanwhile gives shorter contents; bytes added beyond `size` are not
// read.
std::string readWhole(int descriptor, std::size_t size, const fs::path& file) {
    std::string contents(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, contents.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            raiseReadError(errno, file);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    contents.resize(done);
    return contents;
}

} // namespace

fs::path keepPicture(const fs::path& folder, int code, std::string_view text) {
    makePrivateFolder(folder);
    const std::vector<std::uint8_t> bytes = images::DecodeBase64(text);
    const std::string_view extension =
        extensionOf(kindOfHead(std::span(bytes).first(std::min(bytes.size(), sniffLength))));
    // Decoding can drop details of the text, such as line breaks. This comparison is what lets
    // keptPictureText promise the original text from the image bytes alone.
    if (!extension.empty() && images::EncodeBase64(bytes) == text)
        return writeUnderFreeName(
            folder, code, extension,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return writeUnderFreeName(folder, code, "txt", text);
}

std::string keptPictureText(const fs::path& keptFolder, const fs::path& file, std::uint64_t packetLimit) {
    const std::string name = nameInside(keptFolder, file);
    const fs::path extension = file.extension();
    const bool isText = extension == ".txt";
    if (!isText && extension != ".jpg" && extension != ".bmp")
        refuse("não é um arquivo que a importação guarda", file);

    // Held in an OpenFile so that each refusal below, which throws, still closes the descriptor.
    const OpenFile kept(openKept(keptFolder, name, file));
    struct stat status {};
    if (::fstat(kept.get(), &status) != 0)
        raiseReadError(errno, file);
    if (!S_ISREG(status.st_mode))
        refuse("não é um arquivo comum", file);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    // The limit applies to the text sent to the server, and Base64 makes 4 characters of 3 bytes:
    // a JPEG of 750,000 bytes counts as 1,000,000. Checking before readWhole also bounds the
    // memory it allocates.
    if ((isText ? size : images::encodedLength(size)) > packetLimit)
        refuse("é maior do que o servidor aceita (" + std::to_string(size) + " bytes)", file);

    std::string contents = readWhole(kept.get(), static_cast<std::size_t>(size), file);
    if (isText) {
        if (contents.find('\0') != std::string::npos)
            refuse("não é texto de imagem", file);
        return contents;
    }
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    // The contents must agree with the name: a JPEG called 123.bmp gives "jpg" against "bmp" and
    // is refused.
    if (extensionOf(kindOfHead(bytes.first(std::min(bytes.size(), sniffLength)))) !=
        extension.string().substr(1))
        refuse("não é a imagem " + extension.string().substr(1) + " que o nome diz", file);
    return images::EncodeBase64(bytes);
}

} // namespace quelmora::import
