// setComponentState: the processor's state blob handed to the controller by
// the host, read through the host's stream.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/session/memory_stream.h"
#include "tests/controller/controller_fixture.h"

using namespace qvtest;

namespace {

constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kNaNF = std::numeric_limits<float>::quiet_NaN();

// The blob bytes: little-endian 32-bit floats.
std::vector<unsigned char> blob(std::initializer_list<float> values)
{
    std::vector<unsigned char> bytes;
    for (float v : values) {
        // Shifting the bit pattern out low byte first gives the same bytes on a host of either
        // byte order: 3.0f is 0x40400000 and becomes 00 00 40 40.
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(bits >> shift));
    }
    return bytes;
}

// Values set before each case, so a refused state shows as unchanged.
constexpr double kBeforeRate = 0.25;
constexpr double kBeforeAmount = 0.75;

// Each test body starts with an initialized controller that holds the two values above. No test
// here terminates it, so the base TearDown also checks that the last release frees a controller
// still initialized.
class ComponentState : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_EQ(vt->initialize(ec, nullptr), Steinberg_kResultOk);
        ASSERT_EQ(vt->setParamNormalized(ec, kRateId, kBeforeRate), Steinberg_kResultOk);
        ASSERT_EQ(vt->setParamNormalized(ec, kAmountId, kBeforeAmount), Steinberg_kResultOk);
    }
    // Takes plain values and sends them through the controller's own conversion, so the stored
    // normalized values can be compared bit for bit without repeating the scale of either
    // parameter here.
    void expectPlain(double rate, double amount)
    {
        EXPECT_TRUE(sameDouble(normalizedOf(kRateId), normalizedFor(kRateId, rate))) << "Rate " << rate;
        EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), normalizedFor(kAmountId, amount))) << "Amount " << amount;
    }
    void expectUnchanged()
    {
        EXPECT_TRUE(sameDouble(normalizedOf(kRateId), kBeforeRate));
        EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), kBeforeAmount));
    }
};

}  // namespace

// Streams of at least 8 bytes without a NaN are taken, and out-of-range values are moved to the
// nearest end of the range instead of being refused.
TEST_F(ComponentState, AcceptedBlobsStoreTheAdjustedValues)
{
    struct Row {
        const char* what;
        std::vector<unsigned char> bytes;
        double rate, amount;
    };
    // The rows show Rate held to 1..10 and Amount to 0..2: 0.5 and 5 become 1 and 2, and
    // infinities land on the ends. The 3.1622777f row expects the float's exact value as a double,
    // which differs from the double literal 3.1622777.
    const Row rows[] = {
        {"the blob after initialize", {0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00}, 3.0, 0.0},
        {"Rate 0.5 and Amount 5 clamped", blob({0.5f, 5.0f}), 1.0, 2.0},
        {"Rate +inf clamped", blob({kInfF, 1.0f}), 10.0, 1.0},
        {"Amount -inf clamped", blob({2.0f, -kInfF}), 2.0, 0.0},
        {"a float widened, not rounded to decimals", blob({3.1622777f, 0.6f}), static_cast<double>(3.1622777f),
         static_cast<double>(0.6f)},
        {"12 bytes: the first 8 used", blob({4.0f, 1.5f, 7.0f}), 4.0, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Only Amount is put back between rows. Rate keeps the previous row's value, but
        // neighbouring rows expect different Rates, so a Rate that was not stored still shows.
        ASSERT_EQ(vt->setParamNormalized(ec, kAmountId, kBeforeAmount), Steinberg_kResultOk);
        qvhost::MemoryStream stream(row.bytes);
        EXPECT_EQ(vt->setComponentState(ec, stream.stream()), Steinberg_kResultOk);
        expectPlain(row.rate, row.amount);
        EXPECT_EQ(stream.addRefs, 0) << "the stream is only lent for the call";
        EXPECT_EQ(stream.releases, 0);
    }
}

// A blob is refused as a whole: in the second row the valid Rate 2.0 must not be stored beside the
// NaN. Nothing is reset between rows, since every refusal has to leave 0.25 and 0.75 in place.
TEST_F(ComponentState, RefusedBlobsChangeNothing)
{
    struct Row {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // The signalling NaN is spelled as bytes, 0x7F800001 in little-endian order, so that no float
    // operation can turn it into a quiet one on the way. The 7-byte row is one byte short of a
    // blob.
    const Row rows[] = {
        {"NaN for Rate", blob({kNaNF, 1.0f})},
        {"NaN for Amount", blob({2.0f, kNaNF})},
        {"a signalling NaN pattern for Amount", {0x00, 0x00, 0x40, 0x40, 0x01, 0x00, 0x80, 0x7F}},
        {"empty", {}},
        {"4 bytes", blob({2.0f})},
        {"7 bytes", {0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        qvhost::MemoryStream stream(row.bytes);
        EXPECT_EQ(vt->setComponentState(ec, stream.stream()), Steinberg_kResultFalse);
        expectUnchanged();
    }
    EXPECT_EQ(vt->setComponentState(ec, nullptr), Steinberg_kResultFalse);
    expectUnchanged();
}

TEST_F(ComponentState, StreamFaultsAreRefused)
{
    struct Row {
        const char* what;
        // Lambdas without captures convert to this pointer, so a row can arm one fault on a stream
        // whose content would otherwise be accepted.
        void (*fault)(qvhost::MemoryStream&);
    };
    // The first two faults stop the reader before it allocates anything. The last two meet its
    // count check: 8 bytes are asked for and the reported count is not 8, so the buffer is freed
    // and the state refused.
    const Row rows[] = {
        {"seek fails", [](qvhost::MemoryStream& s) { s.failSeek = true; }},
        {"tell fails", [](qvhost::MemoryStream& s) { s.failTell = true; }},
        {"read gives fewer bytes", [](qvhost::MemoryStream& s) { s.readLimit = 4; }},
        {"read reports no count", [](qvhost::MemoryStream& s) { s.reportNoCount = true; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        qvhost::MemoryStream stream(blob({5.0f, 1.0f}));
        row.fault(stream);
        EXPECT_EQ(vt->setComponentState(ec, stream.stream()), Steinberg_kResultFalse);
        expectUnchanged();
    }
}

TEST_F(ComponentState, AStreamThatOverstatesItsLengthIsReadOnlyForTheBlob)
{
    // A length of 2^62 bytes would be refused by the heap, or cost the memory
    // it claims.
    qvhost::MemoryStream stream(blob({5.0f, 1.0f}));
    stream.claimedExtra = std::int64_t{1} << 62;
    EXPECT_EQ(vt->setComponentState(ec, stream.stream()), Steinberg_kResultOk);
    expectPlain(5.0, 1.0);
    // The reader cuts the claimed length down to 8 before it allocates, so one 8-byte request
    // covers everything. A second read would mean that the claim had been followed.
    EXPECT_EQ(stream.reads, 1);
}

TEST_F(ComponentState, ReadsFromTheBeginningWhereverTheStreamStands)
{
    // Starts the stream at position 8, the end of the blob, where a read without the rewind would
    // find no bytes left.
    qvhost::MemoryStream stream(blob({5.0f, 1.0f}), 8);
    EXPECT_EQ(vt->setComponentState(ec, stream.stream()), Steinberg_kResultOk);
    expectPlain(5.0, 1.0);
}

// Takes the path of a host restoring a project: the processor saves, and a new controller reads
// what was saved. The processor is released before the controller is created, so the 8 bytes
// handed over are what carries the values.
TEST(ProcessorStateToController, TheProcessorsSavedBlobRestoresAFreshController)
{
    constexpr QvTuid kProcessorCid = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");
    struct Row {
        const char* what;
        std::vector<unsigned char> loadedIntoProcessor;  // empty: the processor keeps its defaults
        double rate, amount;
    };
    // In the out-of-range row the processor clamps 0.5 and 5 to 1 and 2 while loading, so the blob
    // it saves already holds the adjusted values.
    const Row rows[] = {
        {"defaults after initialize", {}, 3.0, 0.0},
        {"loaded Rate 5, Amount 1.5", blob({5.0f, 1.5f}), 5.0, 1.5},
        {"loaded out of range, adjusted by the processor", blob({0.5f, 5.0f}), 1.0, 2.0},
        {"a Rate that is no decimal", blob({3.1622777f, 0.25f}), static_cast<double>(3.1622777f), 0.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        void* component = create(kProcessorCid, Steinberg_Vst_IComponent_iid);
        ASSERT_NE(component, nullptr);
        auto* processor = table<Steinberg_Vst_IComponent>(component);
        ASSERT_EQ(processor->initialize(component, nullptr), Steinberg_kResultOk);
        // An empty stream would be refused by setState, so the defaults row skips the call instead
        // of loading nothing.
        if (!row.loadedIntoProcessor.empty()) {
            qvhost::MemoryStream loaded(row.loadedIntoProcessor);
            ASSERT_EQ(processor->setState(component, loaded.stream()), Steinberg_kResultOk);
        }
        qvhost::MemoryStream saved;
        // No process call is needed between load and save: setState writes the shared values and
        // getState copies them straight out.
        ASSERT_EQ(processor->getState(component, saved.stream()), Steinberg_kResultOk);
        EXPECT_EQ(saved.bytes.size(), 8u);
        EXPECT_EQ(processor->terminate(component), Steinberg_kResultOk);
        // A result of 0 shows that neither the state calls nor initialize left a reference on the
        // processor.
        EXPECT_EQ(processor->release(component), 0u);

        void* ec = create(kControllerCid, Steinberg_Vst_IEditController_iid);
        ASSERT_NE(ec, nullptr);
        auto* controller = table<Steinberg_Vst_IEditController>(ec);
        ASSERT_EQ(controller->initialize(ec, nullptr), Steinberg_kResultOk);
        qvhost::MemoryStream handed(saved.bytes);
        EXPECT_EQ(controller->setComponentState(ec, handed.stream()), Steinberg_kResultOk);
        EXPECT_TRUE(sameDouble(controller->getParamNormalized(ec, kRateId),
                               controller->plainParamToNormalized(ec, kRateId, row.rate)));
        EXPECT_TRUE(sameDouble(controller->getParamNormalized(ec, kAmountId),
                               controller->plainParamToNormalized(ec, kAmountId, row.amount)));
        EXPECT_EQ(controller->terminate(ec), Steinberg_kResultOk);
        EXPECT_EQ(controller->release(ec), 0u);
    }
}
