/*
 * Writes the given bytes to a numbered file, runs the jbig2dec command on it through the shell,
 * and parses the PBM it leaves into the caller's bitmap. One folder, made on the first call,
 * serves the whole process, and an atomic counter keeps the file names of separate calls apart. A
 * page comes back only when the command exits with status 0 and its output parses.
 */
#include "tests/tools/ccfgen/Jbig2Oracle.h"

#include "writers/ccf/NetPbm.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// A folder of this process for the decoder's input and output, removed when the process ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const char* build = std::getenv("LUMEN_BINARY_DIR");
        m_path = build ? build : std::filesystem::temp_directory_path().string();
        // The process id keeps test processes that run at the same time out of each other's files.
        m_path /= "ccfgen-oracle-" + std::to_string(::getpid());
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const std::filesystem::path& scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path();
}

} // namespace

bool decodeWithOracle(const std::vector<uint8_t>& file, ccfgen::Bitmap& page, std::string& error)
{
    static std::atomic<int> serial { 0 };
    const std::string stem = (scratchFolder() / std::to_string(serial++)).string();
    const std::string in = stem + ".jb2";
    const std::string out = stem + ".pbm";
    {
        // The inner block closes the stream, so its buffer is flushed before the decoder opens the
        // file.
        std::ofstream stream(in, std::ios::binary);
        stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!stream) {
            error = "cannot write " + in;
            return false;
        }
    }
    const std::string command = std::string(LUMEN_JBIG2DEC) + " -q -t pbm -o '" + out + "' '" + in + "' 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::remove(in);
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "jbig2dec failed: " + command;
        return false;
    }
    std::ifstream result(out, std::ios::binary);
    const std::vector<uint8_t> bytes(
        (std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    return ccfgen::readPbm(bytes, page, error);
}
