// qvhost render against careless users and hostile files: outputs too long
// for WAV, outputs that are links, devices or FIFOs, failures late in a
// render, signals, odd sample rates, huge or endless inputs, and what every
// message and exit code tells.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/host/direct_render.h"
#include "tests/host/run_tool.h"
#include "tests/host/wav_files.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

namespace fs = std::filesystem;

// The file must exist already. Opening for both reading and writing keeps its other bytes, where
// opening for writing alone would empty it. The write replaces bytes in place, so the length stays
// as it was while offset plus bytes lies inside the file.
void patch(const std::string& path, std::size_t offset, const std::string& bytes)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Lowest byte first whatever the host's own order: 48000 is 0xBB80 and gives 80 BB 00 00.
std::string littleEndian32(std::uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// An 8-bit mono WAV header for `claimed` frames, followed by `held` frames;
// the frames past the header are a hole in the file, so a long one is cheap.
void writeByteWav(const std::string& path, std::uint32_t claimed, std::uint32_t held)
{
    // The RIFF size counts what follows its own 8 bytes: 44 bytes of header less 8, plus one byte
    // per claimed frame. Even a claim of 2^31 frames stays below 2^32 here, so the sum does not
    // wrap.
    std::string header = "RIFF" + littleEndian32(36 + claimed) + "WAVEfmt " + littleEndian32(16);
    // The length 4 is given because these bytes hold zeros, at which a plain C string would end.
    // They say PCM and one channel; the bytes per second equal the sample rate because a frame is
    // one byte.
    header += std::string("\x01\x00\x01\x00", 4) + littleEndian32(48000) + littleEndian32(48000);
    header += std::string("\x01\x00\x08\x00", 4) + "data" + littleEndian32(claimed);
    writeFileBytes(path, header);
    // Growing the file adds zero bytes after the 44 of the header. Only `held` sets the real
    // length, so a `claimed` that differs from it makes a header that lies.
    fs::resize_file(path, header.size() + held);
}

// The 80-bit extended float of an AIFF header's sample rate.
std::string extended80(double rate)
{
    // The format has a sign bit, a 15-bit exponent biased by 16383 and a 64-bit mantissa whose top
    // bit is the whole-number part. 48000 gives m = 0.732421875 and e = 16, so exponent 0x400E and
    // mantissa 0xBB80000000000000. Zero and negative rates keep both at 0 and come out as zero.
    std::uint16_t exponent = 0;
    std::uint64_t mantissa = 0;
    if (std::isnan(rate)) {
        // NaN and infinity share the exponent of all ones. The bit below the mantissa's top one
        // tells them apart.
        exponent = 0x7FFF, mantissa = 0xC000000000000000u;
    } else if (std::isinf(rate)) {
        exponent = 0x7FFF, mantissa = 0x8000000000000000u;
    } else if (rate > 0) {
        int e = 0;
        const double m = std::frexp(rate, &e);  // rate = m * 2^e, m in [0.5, 1)
        // frexp's m lies in [0.5, 1) while the format wants [1, 2), so the exponent is one less
        // than e.
        exponent = static_cast<std::uint16_t>(e - 1 + 16383);
        // As m is below 1 the product stays under 2^64 and fits, and as m is at least 0.5 the top
        // bit is set, as a normal number needs.
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
    }
    // AIFF stores its numbers highest byte first, so the exponent's high byte leads and the
    // mantissa follows from bit 56 down: 10 bytes in all.
    std::string bytes{static_cast<char>(exponent >> 8), static_cast<char>(exponent)};
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(mantissa >> shift);
    return bytes;
}

// 4800 frames of the test signal in a file of `format`.
bool writeSignal(const std::string& path, int format, int rate = 48000)
{
    return writeAudio(path, {testSignal(4800, rate)}, rate, format);
}

// An AIFF whose header gives `rate`, whatever it is.
void writeAiffAtRate(const std::string& path, double rate)
{
    // A failed ASSERT here leaves only this helper. The calling test goes on, with its failure
    // recorded.
    ASSERT_TRUE(writeSignal(path, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    // The chunk is searched for because its place depends on what the library writes before it.
    // From its name, 4 bytes of name, 4 of size, 2 of channels, 4 of frames and 2 of bits make the
    // 16.
    const std::size_t comm = fileBytes(path).find("COMM");
    ASSERT_NE(comm, std::string::npos);
    patch(path, comm + 16, extended80(rate));  // after size, channels, frames and bits
}

void writeWavAtRate(const std::string& path, std::uint32_t rate)
{
    ASSERT_TRUE(writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Offset 24 for the rate holds only if the format chunk comes first: 12 bytes of RIFF header,
    // 8 of chunk name and size, then 2 each for the format tag and the channels.
    ASSERT_EQ(fileBytes(path).substr(12, 4), "fmt ");
    // Only the rate changes; the bytes-per-second field after it still fits 48000 Hz.
    patch(path, 24, littleEndian32(rate));
}

// A FLAC file that holds 4800 frames and whose header claims 2^31.
void writeLyingFlac(const std::string& path)
{
    ASSERT_TRUE(writeSignal(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    // STREAMINFO from byte 8: the total sample count is the low 36 bits of bytes 18 to 25.
    const std::string bytes = fileBytes(path);
    // These 8 bytes, highest first, pack the sample rate (20 bits), channels (3), bits per sample
    // (5) and total samples (36). They are read as one number because the count starts in the
    // middle of a byte.
    std::uint64_t fields = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and set all
    // the higher bits.
    for (int i = 18; i < 26; ++i) fields = fields << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    // The mask clears the low 36 bits and keeps the upper 28, so rate, channels and sample size
    // remain true and only the count lies.
    fields = (fields & ~((std::uint64_t{1} << 36) - 1)) | (std::uint64_t{1} << 31);
    std::string patched;
    for (int shift = 56; shift >= 0; shift -= 8) patched += static_cast<char>(fields >> shift);
    patch(path, 18, patched);
}

mode_t typeOf(const std::string& path)
{
    // lstat looks at the name itself and does not follow a link, so a link that was replaced by a
    // plain file shows up as S_IFREG. 0 means that the name could not be looked up.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A character device like /dev/null or /dev/full inside the scratch folder
// when we may make one, so a mistaken replace cannot touch the system's own.
std::string characterDevice(const ScratchFolder& folder, const std::string& name, unsigned minor)
{
    const std::string path = folder.path(name);
    // Making a device node needs privileges that even user 0 may lack in a container, so a failed
    // mknod falls through to the system's device. On Linux major 1 holds the memory devices, where
    // minor 3 is null and 7 is full.
    if (geteuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return path;
    return "/dev/" + name;
}

// The peak memory of a plain short render: a child's peak as the system
// reports it starts from the test program's own, so compare against this.
long baselinePeakKiB(const ScratchFolder& folder)
{
    const std::string in = folder.path("baseline.wav");
    // With a baseline of 0 the callers' limit becomes the bare margin, which is stricter, so a
    // failure here cannot hide a large allocation.
    if (!writeSignal(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT)) return 0;
    const long peak = runQvhost(renderArgs(in, folder.path("baseline-out.wav"), {"--quiet"})).peakMemoryKiB;
    // Both files go again, so that the caller's folder holds only its own.
    std::filesystem::remove(in);
    std::filesystem::remove(folder.path("baseline-out.wav"));
    return peak;
}
// The margin lies well under what the tests below would cost if done carelessly: 64 MiB for a
// state file read whole, 256 MiB for 65536 frames of 1024 float channels.
constexpr long kMoreMemoryKiB = 32 * 1024;

// Newlines pass because messages end with them.
bool hasControlCharacter(const std::string& text)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // and so count as less than 0x20.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
    return false;
}

}  // namespace

TEST(QvhostRenderFaults, AnOutputTooLongForWavIsWrittenAsRf64WhileShortOnesStayWav)
{
    ScratchFolder folder;
    const std::string lying = folder.path("claims-2^31.flac"), plain = folder.path("plain.wav");
    writeLyingFlac(lying);
    ASSERT_TRUE(writeSignal(plain, SF_FORMAT_WAV | SF_FORMAT_FLOAT));

    // 2^31 frames of float are 8 GiB: the header is chosen for that before a sample is written.
    const ToolRun big = runQvhost(renderArgs(lying, folder.path("big.wav")));
    ASSERT_EQ(big.exitCode, 0) << big.err;
    const std::string header = fileBytes(folder.path("big.wav")).substr(0, 16);
    // The claimed length decides, not the one found: 4800 float frames are only 19200 bytes, yet
    // the type stays RF64 once chosen. A RIFF header's 32-bit sizes end at 4 GiB.
    EXPECT_EQ(header.substr(0, 4), "RF64");
    EXPECT_EQ(header.substr(8, 8), "WAVEds64");
    const WavContent content = readWav(folder.path("big.wav"));
    EXPECT_EQ(content.format, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
    ASSERT_EQ(content.channels.size(), 1u);
    // The FLAC holds the 16-bit signal that a 16-bit WAV holds too.
    ASSERT_TRUE(writeSignal(folder.path("same.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // The lying header must cost no samples: all 4800 come out, equal to those of a direct render
    // in blocks of 1024.
    EXPECT_EQ(content.channels[0], renderDirectly(readWav(folder.path("same.wav")).channels.at(0), 48000, 1024));
    EXPECT_NE(big.err.find("qvhost render: note: " + lying +
                           ": its header gives 2147483648 frames, but the file holds 4800; rendered those"),
              std::string::npos)
        << big.err;

    const ToolRun small = runQvhost(renderArgs(plain, folder.path("small.wav")));
    ASSERT_EQ(small.exitCode, 0) << small.err;
    EXPECT_EQ(fileBytes(folder.path("small.wav")).substr(0, 4), "RIFF");
    // A true header brings no note, so the text seen above belongs to the false claim alone.
    EXPECT_EQ(small.err, "");
}

TEST(QvhostRenderFaults, OutputsThroughLinksDevicesAndFifos)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    ASSERT_TRUE(writeSignal(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    fs::create_directory(folder.path("real"));

    // The traces of this test share one scope and pile up, so a failure in a later step lists the
    // earlier steps too.
    SCOPED_TRACE("a link to a file: the file is replaced, keeping its mode (and owner), the link stays");
    const std::string target = folder.path("real/target.wav"), link = folder.path("link.wav");
    writeFileBytes(target, "older output");
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a mode
    // that was not carried over shows.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const bool root = geteuid() == 0;
    // Only a privileged user can give a file to another owner, so the ownership checks are left
    // out for others.
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4242, 4343), 0);
    }
    // The link's text is relative and counts from the link's own folder. Resolving it from the
    // working directory would miss the target.
    fs::create_symlink("real/target.wav", link);
    ToolRun run = runQvhost(renderArgs(in, link));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Checked on the link and then on its target: writing over the link itself would leave a plain
    // file here and the older output in real/.
    EXPECT_EQ(typeOf(link), S_IFLNK);
    EXPECT_EQ(readWav(target).channels.at(0).size(), 4800u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with set-id and sticky bits, so
    // an added special bit fails too.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4242u);
        EXPECT_EQ(st.st_gid, 4343u);
    }

    SCOPED_TRACE("a link to a name not yet taken: the file is made where it points");
    const std::string dangling = folder.path("dangling.wav");
    fs::create_symlink("real/new.wav", dangling);
    run = runQvhost(renderArgs(in, dangling));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(typeOf(dangling), S_IFLNK);
    EXPECT_EQ(readWav(folder.path("real/new.wav")).channels.at(0).size(), 4800u);

    SCOPED_TRACE("a device is written, not replaced, and its write errors are reported");
    // Writes to null succeed and vanish. Writes to full fail with ENOSPC, which stands in for a
    // full disk.
    const std::string null = characterDevice(folder, "null", 3), full = characterDevice(folder, "full", 7);
    run = runQvhost(renderArgs(in, null));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(typeOf(null), S_IFCHR);
    // Output code that ignored failed writes would report success here.
    run = runQvhost(renderArgs(in, full));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("qvhost render: error: cannot write " + full + ": No space left on device\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(typeOf(full), S_IFCHR);

    SCOPED_TRACE("a FIFO is refused clearly and stays a FIFO");
    const std::string fifo = folder.path("fifo.wav");
    // Opening a FIFO for writing normally waits until a reader comes. None comes here, so a render
    // that just opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    run = runQvhost(renderArgs(in, fifo));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("qvhost render: error: output " + fifo + " is a FIFO that no process reads"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(typeOf(fifo), S_IFIFO);

    SCOPED_TRACE("a folder, named as such");
    // OUT is the input file as well in this run, so just a nonzero exit is asked for. The next run
    // has an OUT of its own and pins the exit code and the message to the folder.
    run = runQvhost(renderArgs(in, in, {"--state-out", folder.path("real")}));
    EXPECT_NE(run.exitCode, 0);
    run = runQvhost(renderArgs(in, folder.path("out.wav"), {"--state-out", folder.path("real")}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("qvhost render: error: --state-out " + folder.path("real") + " is a folder"),
              std::string::npos)
        << run.err;
}

TEST(QvhostRenderFaults, AStateOutThatFailsToCloseLeavesBothOlderOutputsAsTheyWere)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav"), state = folder.path("state.bin");
    ASSERT_TRUE(writeSignal(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    writeFileBytes(out, "older output");
    writeFileBytes(state, "older state");
    // Taken once both older outputs exist, so any additional name after the run is a leftover.
    const std::vector<std::string> before = folder.names();
    // The preloaded library makes the close of the state file fail, as a full disk can.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const ToolRun run = runQvhost(renderArgs(in, out, {"--state-out", state}),
                                  {"LD_PRELOAD=" QV_FAILING_CLOSE, "QV_FAIL_CLOSE=state.bin",
                                   std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("qvhost render: error: cannot write --state-out " + state + ": Input/output error"),
              std::string::npos)
        << run.err;
    // The failure concerns the state file alone, yet the audio must stay old too: replacing it
    // before the state file has closed well would leave a new output beside an old state.
    EXPECT_EQ(fileBytes(out), "older output");
    EXPECT_EQ(fileBytes(state), "older state");
    EXPECT_EQ(folder.names(), before) << "a partial file was left behind";
}

TEST(QvhostRenderFaults, EverySignalThatWouldEndTheRenderRemovesItsPartialOutput)
{
    ScratchFolder folder;
    const std::string in = folder.path("long.wav"), out = folder.path("out.wav");
    // The length keeps the render busy until the signal arrives; 2^27 frames at 48000 Hz are about
    // 2796 s of audio.
    writeByteWav(in, 1u << 27, 1u << 27);  // 46 minutes of silence, a hole in the file
    // The list holds just the input, and since every round must end with it unchanged, it serves
    // all the signals.
    const std::vector<std::string> fixtures = folder.names();
    // Each of these ends a process by default. SIGKILL is absent because no process can catch it
    // and clean up.
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGRTMIN + 2};
    for (const int signal : signals) {
        SCOPED_TRACE(std::string("signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")");
        ToolProcess render(renderArgs(in, out));
        // Wait until the render has made its hidden partial file.
        bool started = false;
        // At most 2000 waits of 5 ms, about 10 s. Signalling earlier could hit the tool before
        // there is a partial file to remove, and the test would prove nothing.
        for (int i = 0; i < 2000 && !started; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The number of names is compared, so the test need not know what the partial file is
            // called.
            started = folder.names().size() > fixtures.size();
        }
        ASSERT_TRUE(started) << "no partial file appeared";
        ::kill(render.pid(), signal);
        const ToolRun run = render.finish();
        // 0 means that the tool was not killed by the signal: it cleaned up and then exited by
        // itself with code 1.
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("qvhost render: error: stopped by signal " + std::to_string(signal)), std::string::npos)
            << run.err;
        // This also shows that no out.wav appeared, since a render cut short must not pass for a
        // finished one.
        EXPECT_EQ(folder.names(), fixtures) << "a partial file was left behind";
    }
}

// Debian 12's libsndfile loops for ever while opening this damaged WAV, where
// qvhost cannot look for the request: it still ends a few seconds later.
TEST(QvhostRenderFaults, AStopRequestEndsARenderStuckInsideALibraryCall)
{
    // The grace timer is an alarm: it must work also where the caller
    // started qvhost with SIGALRM ignored (inherited through the spawn).
    for (const bool alarmIgnored : {false, true}) {
        SCOPED_TRACE(alarmIgnored ? "SIGALRM ignored by the caller" : "SIGALRM as usual");
        ScratchFolder folder;
        struct sigaction usual {};
        if (alarmIgnored) {
            struct sigaction ignore {};
            // An ignored signal stays ignored across exec, while a handler would be reset to the
            // default. That is how a caller's choice reaches the tool.
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGALRM, &ignore, &usual);
        }
        ToolProcess render(renderArgs(QV_STUCK_WAV, folder.path("out.wav")));
        // Put back right after the start, so the test program ignores SIGALRM only for as long as
        // the child needs to inherit it.
        if (alarmIgnored) ::sigaction(SIGALRM, &usual, nullptr);
        // Time for the tool to start and get into the library call before it is asked to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(render.pid(), SIGTERM);
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i) {  // 30 s: far past the grace time
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Zeroed each time because, with WNOHANG, waitid also returns 0 when the child still
            // runs. Only a nonzero si_pid then tells that it has ended.
            siginfo_t info{};
            // WNOWAIT leaves the ended child to be waited for again. Without it this call would
            // take the exit status that finish() still has to collect.
            ended = ::waitid(P_PID, static_cast<id_t>(render.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid != 0;
        }
        // A child that is still stuck would keep finish() waiting for ever.
        if (!ended) ::kill(render.pid(), SIGKILL);
        const ToolRun run = render.finish();
        EXPECT_TRUE(ended) << "still running 30 s after SIGTERM";
        // Both endings count: death by the signal itself, or exit code 1 if the tool came back
        // from the library and saw the request.
        EXPECT_TRUE(run.signal == SIGTERM || run.exitCode == 1) << "signal " << run.signal << ", exit " << run.exitCode;
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << "a partial file was left behind";
    }
}

TEST(QvhostRenderFaults, SampleRatesOutsideEightToSevenHundredSixtyEightKilohertzAreRefusedByName)
{
    ScratchFolder folder;
    const std::string out = folder.path("out.wav");
    // The expected messages name the rate as it is read from the file, which can differ from the
    // header's own: 0.5 Hz is reported as 1 Hz and 10^12 Hz as 800000000 Hz.
    const struct {
        const char* name;
        double aiffRate;        // or 0 with a WAV rate
        std::uint32_t wavRate;  //
        std::string message;    // empty: renders
    } rows[] = {
        {"NaN in an AIFF", NAN, 0, "has a sample rate of 67108864 Hz; qvhost reads 8000 to 768000 Hz"},
        {"infinity in an AIFF", INFINITY, 0, "has a sample rate of 67108864 Hz"},
        {"0.5 Hz in an AIFF", 0.5, 0, "has a sample rate of 1 Hz"},
        {"10^12 Hz in an AIFF", 1e12, 0, "has a sample rate of 800000000 Hz"},
        {"2^31 - 1 Hz in a WAV", 0, 2147483647u, "has a sample rate of 2147483647 Hz"},
        {"just below 8 kHz", 0, 7999, "has a sample rate of 7999 Hz"},
        {"just above 768 kHz", 0, 768001, "has a sample rate of 768001 Hz"},
        {"0 Hz in a WAV", 0, 0, "its header gives no sample rate or no channels"},
        {"8 kHz", 0, 8000, ""},
        {"768 kHz in an AIFF", 768000, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A row is a WAV if it has a WAV rate or if both rates are 0, which is how the 0 Hz row
        // gets there. NaN compares unequal to 0, so that row becomes an AIFF.
        const std::string in = folder.path(row.wavRate || row.aiffRate == 0 ? "in.wav" : "in.aiff");
        if (row.wavRate || row.aiffRate == 0)
            writeWavAtRate(in, row.wavRate);
        else
            writeAiffAtRate(in, row.aiffRate);
        const ToolRun run = runQvhost(renderArgs(in, out));
        if (row.message.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            // 8000 and 768000 themselves must render, so both ends of the range belong to it, and
            // the output keeps the input's rate.
            EXPECT_EQ(readWav(out).rate, static_cast<int>(row.wavRate ? row.wavRate : row.aiffRate));
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find("qvhost render: error: "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(in), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        }
        fs::remove(in);
        // A refused row leaves no output, and removing a missing file is no error. After a good
        // row this keeps its output from being there for the next.
        fs::remove(out);
    }
}

TEST(QvhostRenderFaults, StateInIsReadNoFurtherThanAStateCanReach)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
    const std::string huge = folder.path("huge.state"), shortState = folder.path("short.state");
    ASSERT_TRUE(writeSignal(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // The file has to exist before it can be resized; growing it then takes hardly any disk space.
    writeFileBytes(huge, "");
    fs::resize_file(huge, 64u << 20);
    writeFileBytes(shortState, "abc");
    const long baseline = baselinePeakKiB(folder);
    const struct {
        const char* name;
        std::string file;
        std::string message;
    } rows[] = {
        {"64 MiB", huge, "--state-in " + huge + " holds more than 1048576 bytes; a state file is far smaller"},
        {"a folder", folder.path(""), "--state-in " + folder.path("") + " is a folder, not a file"},
        {"a missing file", folder.path("none"), "--state-in cannot open " + folder.path("none")},
        {"3 bytes", shortState,
         "--state-in " + shortState +
             ": the processor refuses the state: kResultFalse (1); the file holds 3 bytes, a state saved by this "
             "plug-in 8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = runQvhost(renderArgs(in, out, {"--state-in", row.file}));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("qvhost render: error: " + row.message), std::string::npos) << run.err;
        // Reading the 64 MiB file whole would go past the 32 MiB margin, so the size limit must
        // take effect before the reading does.
        EXPECT_LT(run.peakMemoryKiB, baseline + kMoreMemoryKiB);
    }
}

TEST(QvhostRenderFaults, BuffersFollowWhatTheFileHoldsAndTheChannelUsed)
{
    ScratchFolder folder;
    const std::string in = folder.path("1024-channels.wav"), out = folder.path("out.wav");
    Channels channels(1024, std::vector<float>(4, 0.0f));
    // The channel's index seeds its signal, so picking a neighbouring channel would fail the
    // comparison below.
    for (std::size_t c = 0; c < channels.size(); ++c) channels[c] = testSignal(4, 48000, static_cast<std::uint32_t>(c));
    ASSERT_TRUE(writeWav(in, channels, 48000));
    const long baseline = baselinePeakKiB(folder);
    // At 65536 frames, 1024 float channels would take 256 MiB and break the limit. At 1024 frames
    // they would take 4 MiB, which the limit lets pass, so that row mainly checks the samples.
    for (const char* block : {"1024", "65536"}) {
        SCOPED_TRACE(std::string("--block ") + block);
        const ToolRun run = runQvhost(renderArgs(in, out, {"--channel", "1024", "--block", block}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, baseline + kMoreMemoryKiB) << "block x 1024 channels were allocated";
        // Channels are counted from 1 on the command line, so --channel 1024 is index 1023 here.
        // The direct render uses the same block size.
        EXPECT_EQ(readWav(out).channels.at(0), renderDirectly(channels[1023], 48000, std::stoi(block)));
    }
}

TEST(QvhostRenderFaults, UsageErrorsExitTwoFailuresOneAndEveryMessageSaysWhatIsExpected)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
    const std::string noisy = folder.path("noisy.txt"), endless = folder.path("endless.txt");
    ASSERT_TRUE(writeSignal(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // Terminal colour codes and a bell: printed raw, they would change the user's terminal. The
    // rows expect them spelled out, as \x1B and \x07.
    writeFileBytes(noisy, "0 Rate \x1b[31mred\x1b[0m\x07\n");
    // One line of over a million bytes, far past the 4096 the message names.
    writeFileBytes(endless, "0 Rate " + std::string(1 << 20, '7') + "x\n");
    const std::vector<std::string> fixtures = folder.names();
    // Code 2 goes with a command line that cannot be understood, code 1 with one that is well
    // formed but fails later, such as a --set value that its parameter cannot take.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } rows[] = {
        {"empty --block", renderArgs(in, out, {"--block", ""}), 2,
         "qvhost render: error: --block: expected a whole number from 1 to 1048576, found \"\""},
        {"--block that is no number", renderArgs(in, out, {"--block", "12k"}), 2,
         "--block: expected a whole number from 1 to 1048576, found \"12k\""},
        {"--block past the top", renderArgs(in, out, {"--block", "1048577"}), 2, "found \"1048577\""},
        {"--channel 0", renderArgs(in, out, {"--channel", "0"}), 2, "--channel: expected a whole number from 1"},
        {"unknown option", renderArgs(in, out, {"--bogus"}), 2,
         "qvhost render: error: The following argument was not expected: --bogus"},
        {"missing OUT", {"render", bundlePath(), in}, 2, "qvhost render: error: OUT is required"},
        {"unknown command", {"rendr"}, 2, "qvhost: error: "},
        {"control characters in automation", renderArgs(in, out, {"--automation", noisy}), 1,
         noisy + ":1: \"\\x1B[31mred\\x1B[0m\\x07\" is not a number"},
        {"a megabyte-long automation line", renderArgs(in, out, {"--automation", endless}), 1,
         endless + ":1: the line is longer than 4096 bytes: expected TIME PARAMETER VALUE"},
        {"a long --set value", renderArgs(in, out, {"--set", "Rate=" + std::string(100000, '7') + "x"}), 1,
         "7... (100006 bytes): \"777"},
        {"automation file that is a folder", renderArgs(in, out, {"--automation", folder.path("")}), 1,
         "automation file " + folder.path("") + " is a folder; expected a text file of TIME PARAMETER VALUE lines"},
        {"control characters in --set", renderArgs(in, out, {"--set", "Rate=\x1b]0;title\x07"}), 1,
         "--set Rate=\\x1B]0;title\\x07: \"\\x1B]0;title\\x07\" is not a number"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = runQvhost(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_FALSE(hasControlCharacter(run.err)) << run.err;
        // Long values must be shortened in messages. The --set row passes 5 + 100000 + 1 = 100006
        // bytes, and its message gives that count in place of the text.
        EXPECT_LT(run.err.size(), 600u);
        // None of these rows may leave an output or a partial file, whichever stage refuses it.
        EXPECT_EQ(folder.names(), fixtures);
    }
    const ToolRun help = runQvhost({"render", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Exit codes: 0 success, 1 failure"), std::string::npos) << help.out;
}

TEST(QvhostRenderFaults, NamesAsLongAsTheFileSystemAllowsAndInputsShorterThanTheirHeader)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    ASSERT_TRUE(writeSignal(in, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    // 255 bytes is the longest name on common Linux file systems. A partial file named after OUT
    // with a suffix would no longer fit at 255, and at 250 only with up to 5 more bytes.
    for (const std::size_t length : {250u, 255u}) {
        const std::string out = folder.path(std::string(length - 4, 'o') + ".wav");
        const ToolRun run = runQvhost(renderArgs(in, out, {"--quiet"}));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readWav(out).channels.at(0).size(), 4800u) << length << " characters";
    }

    const std::string lying = folder.path("claims-2^31.wav");
    // One byte is one frame in this file, so the header claims 2^31 frames over the 4800 that are
    // there.
    writeByteWav(lying, 1u << 31, 4800);
    const ToolRun run = runQvhost(renderArgs(lying, folder.path("out.wav")));
    // A file cut short is still rendered as far as it goes: the exit code is 0 and the note alone
    // tells of the difference.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("qvhost render: note: " + lying +
                           ": its header gives sizes the file does not hold (cut short, or a wrong header); "
                           "rendered the 4800 frames it holds"),
              std::string::npos)
        << run.err;
}
