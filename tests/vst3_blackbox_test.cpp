// The VST 3 bundle's binary as a host drives it: loaded from its file,
// reached through GetPluginFactory alone, processor and controller made,
// initialised and connected. Factory and class infos, interfaces and
// reference counts, buses, parameters and their texts, the program list,
// processing bit for bit against the reference and against VST 2 calls of
// the same pieces, flushes, silence flags and state.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/processing_harness.h"
#include "tests/support/BadStates.h"
#include "tests/vst3_harness.h"

namespace {

using namespace vst3_testing;
using processing::CoefficientSet;
using processing::Layout;

// Drives a VST 3 binary through its factory and compares what comes back with fixed expectations,
// with the reference model or with a VST 2 module. Tests on Vst3Binaries take the factory of the
// binary under test and build fresh Plugin objects from it, so values set in one do not reach the
// next. For processing, a start set of values and a list of timed changes go through
// referencePieces to give the expected samples, and the bits of a single process call must equal
// them. State tests build the expected bytes with blobOf and pass them through memory streams
// whose position is checked. Processor and controller hold their values separately, so a test that
// needs both in step has to set or restore both.
constexpr ParamID kProgramId = 6;
// An interface the plug-in does not offer, to ask for.
constexpr Tuid kIEditController2Iid = tuidOfWords(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
// Last of the eight parameter IDs. A version 1 blob has no field for it, so after loading one the
// controller must report 0.0 here.
constexpr ParamID kBypassId = 7;

// Reads up to the first zero byte, so the field has to be terminated. Callers fill the struct with
// 0x7F before the plug-in writes it; no zero is then left over that the plug-in did not write
// itself, and a matching text also shows that it was ended.
std::string text8(const char* field) { return std::string(field); }

// Fixture for the tests that run once per entry of binariesUnderTest(). The parameter carries the
// binary's path, from which the factory is found, and the kernel name, which ends up in the test's
// name.
class Vst3Binaries : public ::testing::TestWithParam<BinaryUnderTest> {
protected:
    // Looked up by path at each use. The tests do not release this pointer: they treat it as
    // borrowed, and release just the references they take themselves through queryInterface or
    // createInstance.
    IPluginFactory* factory() const { return factoryOf(GetParam().path); }
};

// GoogleTest accepts only letters, digits and underscores in a parameter's name and needs the
// names within one instantiation to differ, so a new kernel name has to keep to both.
std::string kernelName(const ::testing::TestParamInfo<BinaryUnderTest>& info) {
    return info.param.kernel;
}

// The tests of this fixture are defined further down and still belong to this instantiation, since
// GoogleTest pairs suites with their values when it registers the tests and not in source order.
INSTANTIATE_TEST_SUITE_P(Kernels, Vst3Binaries, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

// ---- the factory

TEST_P(Vst3Binaries, FactoryInfoNamesTheVendorInUnicode) {
    PFactoryInfo info;
    // With 0x7F in every byte, a field the plug-in leaves alone cannot pass for an expected one.
    // Zeroing instead would let the empty url and email pass without having been written.
    std::memset(&info, 0x7F, sizeof(info));
    ASSERT_EQ(factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_EQ(text8(info.vendor), "Tarnwick");
    EXPECT_EQ(text8(info.url), "");
    EXPECT_EQ(text8(info.email), "");
    // The whole word is compared, so a further flag set beside this one fails as well.
    EXPECT_EQ(info.flags, 16);
}

TEST_P(Vst3Binaries, TwoClassesProcessorThenController) {
    ASSERT_EQ(factory()->countClasses(), 2);
    // One expected class, checked below through three interfaces: the plain info, the second
    // version with flags and subcategories, and the wide one with UTF-16 texts. Using the same row
    // for all three keeps them from drifting apart.
    struct Row {
        int32_t index;
        Tuid cid;
        const char* category;
        const char* name;
        uint32_t flags;
        const char* subCategories;
    };
    // The position is part of the expectation: index 0 is the processor and index 1 the
    // controller. The controller has no flags and an empty subcategory text, which are checked
    // like the others.
    const Row rows[] = {
        {0, processorClassId(), "Audio Module Class", "Ostrel (Optimized)", 1, "Fx|Distortion"},
        {1, controllerClassId(), "Component Controller Class", "Ostrel Controller", 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.category);
        PClassInfo info;
        std::memset(&info, 0x7F, sizeof(info));
        ASSERT_EQ(factory()->getClassInfo(row.index, &info), kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, row.cid.bytes, 16), 0);
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        EXPECT_EQ(text8(info.category), row.category);
        EXPECT_EQ(text8(info.name), row.name);

        PClassInfo2 info2;
        std::memset(&info2, 0x7F, sizeof(info2));
        // Asking for the newer interface takes a reference on the factory, given back by the
        // release below. The factory is shared by the tests of this binary, so a reference kept
        // here would outlast this one.
        void* factory2Object = nullptr;
        ASSERT_EQ(factory()->queryInterface(kIPluginFactory2Iid.bytes, &factory2Object), kResultOk);
        auto* factory2 = static_cast<IPluginFactory2*>(factory2Object);
        ASSERT_EQ(factory2->getClassInfo2(row.index, &info2), kResultOk);
        factory2->release();
        EXPECT_EQ(std::memcmp(info2.cid, row.cid.bytes, 16), 0);
        EXPECT_EQ(text8(info2.category), row.category);
        EXPECT_EQ(text8(info2.name), row.name);
        EXPECT_EQ(info2.classFlags, row.flags);
        EXPECT_EQ(text8(info2.subCategories), row.subCategories);
        EXPECT_EQ(text8(info2.vendor), "Tarnwick");
        EXPECT_EQ(text8(info2.version), "1.0.0");
        EXPECT_EQ(text8(info2.sdkVersion), "VST 3.7.14");

        PClassInfoW infoW;
        // In the wide struct name, vendor and version are UTF-16 and are converted to UTF-8 to be
        // compared with the same literals. Category and subcategories stay 8-bit there, hence
        // text8 for the latter.
        std::memset(&infoW, 0x7F, sizeof(infoW));
        void* object = nullptr;
        ASSERT_EQ(factory()->queryInterface(kIPluginFactory3Iid.bytes, &object), kResultOk);
        auto* factory3 = static_cast<IPluginFactory3*>(object);
        ASSERT_EQ(factory3->getClassInfoUnicode(row.index, &infoW), kResultOk);
        EXPECT_EQ(std::memcmp(infoW.cid, row.cid.bytes, 16), 0);
        EXPECT_EQ(utf8Of(infoW.name), row.name);
        EXPECT_EQ(utf8Of(infoW.vendor), "Tarnwick");
        EXPECT_EQ(utf8Of(infoW.version), "1.0.0");
        EXPECT_EQ(utf8Of(infoW.sdkVersion), "VST 3.7.14");
        EXPECT_EQ(text8(infoW.subCategories), row.subCategories);
        EXPECT_EQ(infoW.classFlags, row.flags);
        factory3->release();
    }
    // Two classes exist, so 2 is the first index past the end. The negative ones, down to the
    // smallest int32_t, catch a range check that looks at the upper bound alone.
    for (int32_t index : {-1, 2, 3, 1000, std::numeric_limits<int32_t>::min()}) {
        PClassInfo info;
        PClassInfo2 info2;
        EXPECT_EQ(factory()->getClassInfo(index, &info), kInvalidArgument) << index;
        void* object = nullptr;
        ASSERT_EQ(factory()->queryInterface(kIPluginFactory2Iid.bytes, &object), kResultOk);
        auto* factory2 = static_cast<IPluginFactory2*>(object);
        EXPECT_EQ(factory2->getClassInfo2(index, &info2), kInvalidArgument) << index;
        factory2->release();
    }
}

TEST_P(Vst3Binaries, FactoryAnswersItsInterfacesOnly) {
    // The factory interfaces extend one another in a single line, so one pointer serves all four
    // and must equal the factory's own. The release in the loop undoes the reference each
    // successful query took.
    for (const Tuid* iid :
         {&kFUnknownIid, &kIPluginFactoryIid, &kIPluginFactory2Iid, &kIPluginFactory3Iid}) {
        void* object = nullptr;
        EXPECT_EQ(factory()->queryInterface(iid->bytes, &object), kResultOk);
        EXPECT_EQ(object, static_cast<void*>(factory()));
        static_cast<FUnknown*>(object)->release();
    }
    for (const Tuid* iid : {&kIComponentIid, &kIEditControllerIid, &kIBStreamIid}) {
        // A pointer that is not null and never dereferenced. The check for null below then proves
        // that a refusal clears the caller's pointer, which starting from null could not show.
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(factory()->queryInterface(iid->bytes, &object), kNoInterface);
        EXPECT_EQ(object, nullptr);
    }
}

TEST_P(Vst3Binaries, CreateInstanceRefusesUnknownClassesAndInterfaces) {
    const Tuid unknown = tuidOfWords(0x12345678, 0x9ABCDEF0, 0x0FEDCBA9, 0x87654321);
    struct Row {
        const char* what;
        Tuid cid;
        Tuid iid;
    };
    // Class and interface have to fit together: the processor's ID is known, yet asking it for the
    // controller's interface is refused just like an unknown class. Processor and controller are
    // separate objects, and neither stands in for the other at creation.
    const Row rows[] = {
        {"unknown class", unknown, kIComponentIid},
        {"processor as controller", processorClassId(), kIEditControllerIid},
        {"controller as component", controllerClassId(), kIComponentIid},
        {"processor as stream", processorClassId(), kIBStreamIid},
        // The other platform's byte order is another class.
        {"swapped processor ID", tuidOfWords(0x34616DEC, 0xC592E240, 0x984ADACD, 0x32C3C597),
         kIComponentIid},
    };
    for (const Row& row : rows) {
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(factory()->createInstance(row.cid.bytes, row.iid.bytes, &object), kNoInterface)
            << row.what;
        EXPECT_EQ(object, nullptr) << row.what;
    }
}

TEST(Vst3Module, GetPluginFactoryHandsOutOneFactoryWithAReferenceEachCall) {
    // This test uses a LoadedModule of its own because the counts below are absolute numbers. One
    // reference exists before getFactory is called, and the call adds the second.
    LoadedModule module(shippedBinaryPath());
    ASSERT_TRUE(module) << module.error();
    using FactoryFunction = IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<FactoryFunction>(module.symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    IPluginFactory* second = getFactory();
    EXPECT_EQ(second, module.factory());
    // Two references now: each release answers the count left.
    EXPECT_EQ(second->addRef(), 3u);
    // Traced through: addRef made it 3, this release leaves 2 and the next leaves 1. Both
    // references taken in this test are then returned, and the one from before getFactory stays
    // with module.
    EXPECT_EQ(second->release(), 2u);
    EXPECT_EQ(second->release(), 1u);
}

// ---- interfaces and reference counts

TEST_P(Vst3Binaries, ProcessorAnswersItsInterfacesWithTheirOwnPointers) {
    void* object = nullptr;
    ASSERT_EQ(factory()->createInstance(processorClassId().bytes, kFUnknownIid.bytes, &object),
              kResultOk);
    auto* unknown = static_cast<FUnknown*>(object);
    // The order matters, because the code below picks pointers by position: 3 is the audio
    // processor and 4 the context requirements. A new interface belongs at the end, and the counts
    // expected below then grow by one.
    const Tuid* answered[] = {&kFUnknownIid,
                              &kIPluginBaseIid,
                              &kIComponentIid,
                              &kIAudioProcessorIid,
                              &kIProcessContextRequirementsIid,
                              &kIConnectionPointIid};
    // Each entry holds a reference of its own until the loop at the end of the test, which is why
    // the counts below start at seven.
    std::vector<void*> pointers;
    for (const Tuid* iid : answered) {
        void* answer = nullptr;
        EXPECT_EQ(unknown->queryInterface(iid->bytes, &answer), kResultOk);
        ASSERT_NE(answer, nullptr);
        pointers.push_back(answer);
    }
    // FUnknown the same every time; each interface with its own vtable.
    EXPECT_EQ(pointers[0], static_cast<void*>(unknown));
    // IComponent extends IPluginBase, so both share one pointer. The audio processor, the context
    // requirements and the connection point are separate bases of the object, and so lie at
    // different addresses.
    EXPECT_EQ(pointers[1], pointers[2]);
    EXPECT_NE(pointers[2], pointers[3]);
    EXPECT_NE(pointers[3], pointers[4]);
    EXPECT_NE(pointers[4], pointers[5]);
    // Six references taken, one held: the seventh release frees it.
    EXPECT_EQ(unknown->addRef(), 8u);
    EXPECT_EQ(unknown->release(), 7u);
    // The cast from void* is right only because this pointer came from asking for IAudioProcessor.
    // Casting the FUnknown pointer this way would call through another interface's vtable.
    auto* processor = static_cast<IAudioProcessor*>(pointers[3]);
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), 0u);
    auto* requirements = static_cast<IProcessContextRequirements*>(pointers[4]);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    // The processor must not claim the controller's interfaces: a host that found IEditController
    // here could take the plug-in for a single combined component.
    for (const Tuid* iid : {&kIEditControllerIid, &kIUnitInfoIid, &kIPluginFactoryIid,
                            &kIEditController2Iid, &kIBStreamIid}) {
        void* answer = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(unknown->queryInterface(iid->bytes, &answer), kNoInterface);
        EXPECT_EQ(answer, nullptr);
    }
    // Whichever interface a reference was taken through, it counts on the one object: seven held,
    // six released here, and the last release below answers 0.
    for (void* pointer : pointers) {
        static_cast<FUnknown*>(pointer)->release();
    }
    EXPECT_EQ(unknown->release(), 0u);
}

TEST_P(Vst3Binaries, ControllerAnswersItsInterfacesAndHasNoEditor) {
    void* object = nullptr;
    ASSERT_EQ(
        factory()->createInstance(controllerClassId().bytes, kIEditControllerIid.bytes, &object),
        kResultOk);
    auto* controller = static_cast<IEditController*>(object);
    // Each answer is released at once, so the reference from createInstance stays the only one and
    // the release at the end of the test must answer 0.
    for (const Tuid* iid : {&kFUnknownIid, &kIPluginBaseIid, &kIEditControllerIid, &kIUnitInfoIid,
                            &kIConnectionPointIid}) {
        void* answer = nullptr;
        EXPECT_EQ(controller->queryInterface(iid->bytes, &answer), kResultOk);
        ASSERT_NE(answer, nullptr);
        static_cast<FUnknown*>(answer)->release();
    }
    for (const Tuid* iid : {&kIComponentIid, &kIAudioProcessorIid, &kIEditController2Iid}) {
        void* answer = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(controller->queryInterface(iid->bytes, &answer), kNoInterface);
        EXPECT_EQ(answer, nullptr);
    }
    // Neither a view name nor null gives a view. A host gets no window from the plug-in and has to
    // show the parameters by its own means.
    EXPECT_EQ(controller->createView("editor"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
    EXPECT_EQ(controller->release(), 0u);
}

TEST_P(Vst3Binaries, HostObjectsAreHeldUntilTerminateOrDisconnect) {
    // These two are declared outside the inner scope so that they outlive the plug-in, which still
    // holds references to them and gives them up only as the scope ends.
    HostApplication host;
    ComponentHandler handler;
    {
        Plugin plugin(factory(), false);
        ASSERT_TRUE(plugin);
        EXPECT_GT(host.references.load(), 0u);
        EXPECT_EQ(plugin.host.references.load(), 3u);     // both sides keep the context
        EXPECT_EQ(plugin.handler.references.load(), 2u);  // the controller keeps the handler
        // Re-initialising after terminate works, as validators try.
        EXPECT_EQ(plugin.component->terminate(), kResultOk);
        // The component's terminate gives back its reference to the context and the controller
        // keeps its own, so 3 becomes 2.
        EXPECT_EQ(plugin.host.references.load(), 2u);
        // Initialised with another context than before: the local host goes from its own 1 to 2,
        // which shows that the new object is held and not the earlier one.
        EXPECT_EQ(plugin.component->initialize(&host), kResultOk);
        EXPECT_EQ(host.references.load(), 2u);
        // Setting another handler swaps the references: the first falls from 2 to 1 and the new
        // one rises from 1 to 2. Without the release on replacement, the first handler would stay
        // referenced for good.
        EXPECT_EQ(plugin.controller->setComponentHandler(&handler), kResultOk);
        EXPECT_EQ(plugin.handler.references.load(), 1u);
        EXPECT_EQ(handler.references.load(), 2u);
    }
    // Destroying the plug-in must have returned whatever it took, which leaves the one reference
    // each object is created with.
    EXPECT_EQ(host.references.load(), 1u);
    EXPECT_EQ(handler.references.load(), 1u);
}

TEST_P(Vst3Binaries, ConnectionPointsKeepTheirPeerUntilDisconnected) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    ASSERT_NE(plugin.processorConnection, nullptr);
    ASSERT_NE(plugin.controllerConnection, nullptr);
    // A null peer is an error, while a null message just below is accepted and does nothing.
    EXPECT_EQ(plugin.processorConnection->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin.processorConnection->notify(nullptr), kResultOk);
    // A host's proxy in between: kept and dropped like the peer itself.
    struct Proxy final : HostObject<IConnectionPoint> {
        tresult OSTREL_VST3_CALL connect(IConnectionPoint*) override { return kResultOk; }
        tresult OSTREL_VST3_CALL disconnect(IConnectionPoint*) override { return kResultOk; }
        tresult OSTREL_VST3_CALL notify(IMessage*) override { return kResultOk; }
        const Tuid& interfaceId() const override { return kIConnectionPointIid; }
    } proxy;
    // The proxy is declared after the plug-in and so destroyed before it. The disconnect below
    // therefore has to drop the reference, or the controller would be left pointing at an object
    // that is gone.
    EXPECT_EQ(plugin.controllerConnection->connect(&proxy), kResultOk);
    EXPECT_EQ(proxy.references.load(), 2u);
    EXPECT_EQ(plugin.controllerConnection->disconnect(&proxy), kResultOk);
    EXPECT_EQ(proxy.references.load(), 1u);
}

// ---- buses

TEST_P(Vst3Binaries, OneStereoMainBusEachWayAndNoEventBus) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plugin.component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(plugin.component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(plugin.component->getBusCount(kEvent, kOutput), 0);
    for (BusDirection dir : {kInput, kOutput}) {
        // The two structs start from different bytes, so the memcmp below succeeds only if the
        // plug-in writes the whole struct, including what follows the name's terminator. Anything
        // left untouched would still be 0x7F in one and 0x11 in the other.
        BusInfo first;
        BusInfo again;
        std::memset(&first, 0x7F, sizeof(first));
        std::memset(&again, 0x11, sizeof(again));
        ASSERT_EQ(plugin.component->getBusInfo(kAudio, dir, 0, first), kResultOk);
        ASSERT_EQ(plugin.component->getBusInfo(kAudio, dir, 0, again), kResultOk);
        EXPECT_EQ(std::memcmp(&first, &again, sizeof(first)), 0) << "the same bytes every time";
        EXPECT_EQ(first.mediaType, kAudio);
        EXPECT_EQ(first.direction, dir);
        EXPECT_EQ(first.channelCount, 2);
        EXPECT_EQ(utf8Of(first.name), dir == kInput ? "Input" : "Output");
        EXPECT_EQ(first.busType, kMain);
        EXPECT_EQ(first.flags, 1u);
        SpeakerArrangement arrangement = 0;
        EXPECT_EQ(plugin.processor->getBusArrangement(dir, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, 3u);
        // Switching the bus on, off and off again must succeed each time: switching off a bus that
        // is already off is no error.
        EXPECT_EQ(plugin.component->activateBus(kAudio, dir, 0, 1), kResultOk);
        EXPECT_EQ(plugin.component->activateBus(kAudio, dir, 0, 0), kResultOk);
        EXPECT_EQ(plugin.component->activateBus(kAudio, dir, 0, 0), kResultOk);
        // With one audio bus per direction, index 1 is the first beyond the end. The three calls
        // that take an index have to agree on the range.
        for (int32_t index : {-1, 1, 2}) {
            BusInfo info;
            EXPECT_EQ(plugin.component->getBusInfo(kAudio, dir, index, info), kInvalidArgument);
            EXPECT_EQ(plugin.processor->getBusArrangement(dir, index, arrangement),
                      kInvalidArgument);
            EXPECT_EQ(plugin.component->activateBus(kAudio, dir, index, 1), kInvalidArgument);
        }
        // The event bus count is 0 in both directions, so even index 0 is out of range there.
        BusInfo info;
        EXPECT_EQ(plugin.component->getBusInfo(kEvent, dir, 0, info), kInvalidArgument);
        EXPECT_EQ(plugin.component->activateBus(kEvent, dir, 0, 1), kInvalidArgument);
    }
    RoutingInfo in{};
    RoutingInfo out{};
    EXPECT_EQ(plugin.component->getRoutingInfo(in, out), kNotImplemented);
    EXPECT_EQ(plugin.component->setIoMode(0), kNotImplemented);
}

// Stereo to stereo, mono to mono and mono to stereo are taken, and the
// buses then report them; anything else is refused and the buses stay as
// they were.
TEST_P(Vst3Binaries, StereoOrMonoArrangementsAreAcceptedAndReported) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    const SpeakerArrangement kFiveOne = 0x3F;
    struct Row {
        const char* name;
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        tresult expected;
    };
    // The rows run in order on one plug-in, and the state carries over. After "mono to mono" the
    // refused "stereo to mono" must leave mono both ways; after "mono to stereo" the refused rows
    // must leave mono in and stereo out. "left only" has one channel and is still refused, so the
    // arrangement itself decides, not its channel count.
    const Row rows[] = {
        {"stereo to stereo", {kStereo}, {kStereo}, kResultOk},
        {"mono to mono", {kMono}, {kMono}, kResultOk},
        {"stereo to mono", {kStereo}, {kMono}, kResultFalse},
        {"mono to stereo", {kMono}, {kStereo}, kResultOk},
        {"stereo to mono again", {kStereo}, {kMono}, kResultFalse},
        {"5.1 to 5.1", {kFiveOne}, {kFiveOne}, kResultFalse},
        {"left only", {kSpeakerL}, {kSpeakerL}, kResultFalse},
        {"empty", {kEmptyArrangement}, {kEmptyArrangement}, kResultFalse},
        {"no buses", {}, {}, kResultFalse},
        {"side chain", {kStereo, kStereo}, {kStereo}, kResultFalse},
        {"two outputs", {kStereo}, {kStereo, kStereo}, kResultFalse},
    };
    // What the buses must report, input first. It starts as the stereo pair a new plug-in has, and
    // moves only when a row is accepted, so that a refused row is checked against the last
    // accepted one.
    SpeakerArrangement current[2] = {kStereo, kStereo};
    for (const Row& row : rows) {
        std::vector<SpeakerArrangement> inputs = row.inputs;
        std::vector<SpeakerArrangement> outputs = row.outputs;
        // A row without buses is sent as a null pointer with count 0, so the plug-in must look at
        // the count before it reads the arrays.
        EXPECT_EQ(plugin.processor->setBusArrangements(inputs.empty() ? nullptr : inputs.data(),
                                                       static_cast<int32_t>(inputs.size()),
                                                       outputs.empty() ? nullptr : outputs.data(),
                                                       static_cast<int32_t>(outputs.size())),
                  row.expected)
            << row.name;
        if (row.expected == kResultOk) {
            current[0] = row.inputs[0];
            current[1] = row.outputs[0];
        }
        for (BusDirection dir : {kInput, kOutput}) {
            SpeakerArrangement arrangement = 0;
            EXPECT_EQ(plugin.processor->getBusArrangement(dir, 0, arrangement), kResultOk);
            EXPECT_EQ(arrangement, current[dir == kInput ? 0 : 1]) << row.name;
            BusInfo bus;
            ASSERT_EQ(plugin.component->getBusInfo(kAudio, dir, 0, bus), kResultOk);
            // The channel count has to follow the arrangement, not stay at the two channels a new
            // plug-in reports.
            EXPECT_EQ(bus.channelCount, arrangement == kMono ? 1 : 2) << row.name;
        }
    }
}

TEST_P(Vst3Binaries, ThirtyTwoBitSamplesOnlyAnySampleRate) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(7), kResultFalse);
    for (double rate : {1234.5678, 22050.0, 44100.0, 48000.0, 192000.0, 1234567.8}) {
        ProcessSetup setup{kRealtime, kSample32, 8192, rate};
        // The setup comes while the plug-in is inactive, as VST 3 asks. The loop ends with
        // setActive(0), so the next rate meets that condition again. The doubled calls check that
        // asking for the state already reached is accepted.
        EXPECT_EQ(plugin.processor->setupProcessing(setup), kResultOk) << rate;
        EXPECT_EQ(plugin.component->setActive(1), kResultOk);
        EXPECT_EQ(plugin.component->setActive(1), kResultOk);
        EXPECT_EQ(plugin.component->setActive(0), kResultOk);
        EXPECT_EQ(plugin.component->setActive(0), kResultOk);
    }
    ProcessSetup doubles{kRealtime, kSample64, 8192, 48000.0};
    // A host may skip the question of canProcessSampleSize and ask for doubles outright, so the
    // setup has to refuse them too.
    EXPECT_EQ(plugin.processor->setupProcessing(doubles), kResultFalse);
}

// ---- parameters, texts, programs

TEST_P(Vst3Binaries, EightParametersWithStableIdsNamesUnitsAndDefaults) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin.controller->getParameterCount(), 8);
    for (const ParameterExpectation& expected : expectedParameters()) {
        SCOPED_TRACE(expected.title);
        ParameterInfo info;
        std::memset(&info, 0x7F, sizeof(info));
        // The ID is passed as the index, which ties the two together: a parameter's position in
        // the list equals its ID. Reordering the parameters would fail here even with unchanged
        // IDs.
        ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32_t>(expected.id), info),
                  kResultOk);
        EXPECT_EQ(info.id, expected.id);
        EXPECT_EQ(utf8Of(info.title), expected.title);
        EXPECT_EQ(utf8Of(info.shortTitle), expected.title);
        EXPECT_EQ(utf8Of(info.units), expected.units);
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.defaultNormalizedValue, expected.defaultValue);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, 1);  // automatable, nothing else
        // Read before anything has been set, so the controller must start at the same defaults
        // that it announces.
        EXPECT_EQ(plugin.controller->getParamNormalized(expected.id), expected.defaultValue);
    }
    ParameterInfo program;
    ASSERT_EQ(plugin.controller->getParameterInfo(6, program), kResultOk);
    EXPECT_EQ(program.id, kProgramId);
    EXPECT_EQ(utf8Of(program.title), "Program");
    // Three steps make four positions, one per program: 0, 1/3, 2/3 and 1. A fifth program would
    // change this count and with it the value that selects each existing program.
    EXPECT_EQ(program.stepCount, 3);
    EXPECT_EQ(program.defaultNormalizedValue, 0.0);
    EXPECT_EQ(program.unitId, 0);
    // The automatable bit, 0x1, is absent here, unlike for the other seven parameters.
    EXPECT_EQ(program.flags, 0x8000 | 0x8);  // program change, list
    ParameterInfo bypass;
    std::memset(&bypass, 0x7F, sizeof(bypass));
    ASSERT_EQ(plugin.controller->getParameterInfo(7, bypass), kResultOk);
    EXPECT_EQ(bypass.id, 7u);
    EXPECT_EQ(utf8Of(bypass.title), "Bypass");
    EXPECT_EQ(utf8Of(bypass.shortTitle), "Bypass");
    EXPECT_EQ(utf8Of(bypass.units), "");
    EXPECT_EQ(bypass.stepCount, 1);
    EXPECT_EQ(bypass.defaultNormalizedValue, 0.0);
    EXPECT_EQ(bypass.unitId, 0);
    EXPECT_EQ(bypass.flags, 0x10000 | 0x1);  // bypass, automatable
    EXPECT_EQ(plugin.controller->getParamNormalized(7), 0.0);
    for (int32_t index : {-1, 8, 9, 1000}) {
        ParameterInfo info;
        EXPECT_EQ(plugin.controller->getParameterInfo(index, info), kInvalidArgument) << index;
    }
}

// Both ends, values close to each end, values exact in binary such as 0.125, and inexact ones such
// as 0.1 and 1/3. They are floats because the same numbers go to the VST 2 module, whose
// parameters are floats.
std::vector<float> textProbeValues() {
    return {0.0f, 1e-6f, 0.001f, 0.01f, 0.1f,   0.125f,  0.25f, 1.0f / 3.0f,
            0.5f, 0.6f,  0.75f,  0.9f,  0.999f, 0.9999f, 1.0f};
}

// The VST 2 module's display for parameter index at value.
std::string vst2Display(const ostrel::host::EffectInstance& effect, int32_t index, float value) {
    // The display shows the value currently held, so it has to be set first. The effect keeps that
    // value afterwards, which does no harm to the caller here because each lookup sets its own.
    effect.setParameter(index, value);
    return effect.parameterDisplay(index);
}

TEST_P(Vst3Binaries, StringsAreTheVst2DisplayTextsAndParseBack) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    ostrel::host::EffectInstance vst2 = testing_support::newEffect();
    ASSERT_TRUE(vst2);
    for (const ParameterExpectation& parameter : expectedParameters()) {
        for (float value : textProbeValues()) {
            SCOPED_TRACE(std::string(parameter.title) + " at " + std::to_string(value));
            String128 string;
            // Widening the float to the double taken here is exact, so both formats are asked
            // about the same number. The parameter's ID serves as the VST 2 index in the
            // comparison below.
            ASSERT_EQ(plugin.controller->getParamStringByValue(parameter.id, value, string),
                      kResultOk);
            const std::string text = utf8Of(string);
            EXPECT_EQ(text, vst2Display(vst2, static_cast<int32_t>(parameter.id), value));
            // Back from the text, alone and with the unit after it: a value
            // that shows the same text.
            for (const std::string& typed :
                 {text, text + " " + parameter.units, "  " + text + "  "}) {
                // A copy that can be written to, since the interface takes the text through a
                // pointer that is not const.
                std::u16string typed16 = utf16Of(typed);
                // Lies outside 0 to 1, so a call that reports success without storing a value
                // fails the range checks below.
                ParamValue parsed = -1.0;
                ASSERT_EQ(
                    plugin.controller->getParamValueByString(parameter.id, typed16.data(), parsed),
                    kResultOk)
                    << typed;
                EXPECT_GE(parsed, 0.0);
                EXPECT_LE(parsed, 1.0);
                // The round trip compares texts and not numbers. The display holds a limited count
                // of digits, so several values share one text, and parsing can return a neighbour
                // of the value that was shown.
                String128 again;
                ASSERT_EQ(plugin.controller->getParamStringByValue(parameter.id, parsed, again),
                          kResultOk);
                EXPECT_EQ(utf8Of(again), text) << typed;
            }
        }
    }
}

TEST_P(Vst3Binaries, TextsThatAreNoValueAreRefused) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    for (ParamID id : {0u, 1u, 3u, 5u}) {
        // The last two put a character outside ASCII among or before digits. A conversion that
        // merely dropped it would read "00" or "5" and accept the text. "NaN" is here because
        // common number parsers accept that word.
        for (const std::u16string& typed :
             {std::u16string(u""), std::u16string(u"Huge!"), std::u16string(u"NaN"),
              std::u16string(u"abc"), std::u16string(u"0\u00e90"), std::u16string(u"\u20ac5")}) {
            std::u16string copy = typed;
            // A value in range that none of the texts could mean. Finding it unchanged afterwards
            // shows that a refusal does not write to the caller's variable.
            ParamValue value = 0.25;
            EXPECT_EQ(plugin.controller->getParamValueByString(id, copy.data(), value),
                      kResultFalse)
                << id << " " << utf8Of(typed.c_str());
            EXPECT_EQ(value, 0.25);
        }
        ParamValue untouched = 0.25;
        EXPECT_EQ(plugin.controller->getParamValueByString(id, nullptr, untouched), kResultFalse);
        EXPECT_EQ(untouched, 0.25);
    }
    String128 string;
    std::u16string half = u"0.5";
    ParamValue value = 0.0;
    // 8 is the first ID after the last parameter. The largest becomes -1 if it is converted to a
    // signed index, which an upper bound check alone would let through.
    for (ParamID id : {8u, 100u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(plugin.controller->getParamStringByValue(id, 0.5, string), kInvalidArgument);
        EXPECT_EQ(plugin.controller->getParamValueByString(id, half.data(), value),
                  kInvalidArgument);
        EXPECT_EQ(plugin.controller->setParamNormalized(id, 0.5), kInvalidArgument);
        // This call returns the value itself and has no way to report an error, so an unknown ID
        // reads as 0.0.
        EXPECT_EQ(plugin.controller->getParamNormalized(id), 0.0);
    }
}

// Hosts may run with a locale whose decimal separator is a comma; the texts
// and their parsing stay as they are.
TEST_P(Vst3Binaries, TextsDoNotDependOnTheLocale) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    // Texts taken before the locale changes, in the order of the two loops. The loops further down
    // run in the same order, and row counts along with them, so both pairs have to stay alike.
    std::vector<std::string> before;
    for (const ParameterExpectation& parameter : expectedParameters()) {
        for (float value : textProbeValues()) {
            String128 string;
            plugin.controller->getParamStringByValue(parameter.id, value, string);
            before.push_back(utf8Of(string));
        }
    }
    const char* locale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "German_Germany.1252"}) {
        // setlocale returns null and changes nothing when the system lacks that locale, so the
        // names are tried in turn until one is taken. Their spelling differs between platforms.
        locale = std::setlocale(LC_ALL, name);
        if (locale != nullptr) {
            break;
        }
    }
    if (locale == nullptr) {
        GTEST_SKIP() << "missing package: locales (no de_DE.UTF-8 or fr_FR.UTF-8 locale)";
    }
    // Proves that the new locale really uses the comma. Without it the comparisons below could
    // pass without having tested anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    size_t row = 0;
    for (const ParameterExpectation& parameter : expectedParameters()) {
        for (float value : textProbeValues()) {
            String128 string;
            ASSERT_EQ(plugin.controller->getParamStringByValue(parameter.id, value, string),
                      kResultOk);
            EXPECT_EQ(utf8Of(string), before[row]) << parameter.title << " " << value;
            std::u16string typed = utf16Of(before[row]);
            ParamValue parsed = -1.0;
            EXPECT_EQ(plugin.controller->getParamValueByString(parameter.id, typed.data(), parsed),
                      kResultOk)
                << before[row];
            String128 again;
            plugin.controller->getParamStringByValue(parameter.id, parsed, again);
            EXPECT_EQ(utf8Of(again), before[row]);
            ++row;
        }
    }
    // A comma is not the separator the texts use.
    std::u16string comma = u"0,5";
    ParamValue commaValue = 0.75;
    // The result code is left open, because refusing the text and stopping at the comma are both
    // acceptable. Refused, the value stays 0.75; stopped at the comma, it becomes 0. Just a
    // reading as one half would show "0.500000".
    plugin.controller->getParamValueByString(1, comma.data(), commaValue);
    String128 shown;
    plugin.controller->getParamStringByValue(1, commaValue, shown);
    EXPECT_NE(utf8Of(shown), "0.500000");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, "C");
}

TEST_P(Vst3Binaries, FactoryProgramsAreTheRootUnitsProgramList) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    ASSERT_NE(plugin.units, nullptr);
    ASSERT_EQ(plugin.units->getUnitCount(), 1);
    UnitInfo unit;
    std::memset(&unit, 0x7F, sizeof(unit));
    ASSERT_EQ(plugin.units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_FALSE(utf8Of(unit.name).empty());
    ASSERT_EQ(plugin.units->getProgramListCount(), 1);
    ProgramListInfo list;
    std::memset(&list, 0x7F, sizeof(list));
    ASSERT_EQ(plugin.units->getProgramListInfo(0, list), kResultOk);
    // Hosts find the programs through this ID: the root unit names the list, and the names are
    // then asked for by list ID and index. The two IDs must therefore agree.
    EXPECT_EQ(unit.programListId, list.id);
    EXPECT_GE(list.id, 0);
    EXPECT_FALSE(utf8Of(list.name).empty());
    ASSERT_EQ(list.programCount, 4);
    const auto& programs = reference::factoryPrograms();
    for (int32_t index = 0; index < 4; ++index) {
        String128 name;
        ASSERT_EQ(plugin.units->getProgramName(list.id, index, name), kResultOk);
        EXPECT_EQ(utf8Of(name), programs[static_cast<size_t>(index)].name);
        // The program parameter's value texts are the same names.
        String128 valueText;
        ASSERT_EQ(plugin.controller->getParamStringByValue(kProgramId, index / 3.0, valueText),
                  kResultOk);
        EXPECT_EQ(utf8Of(valueText), programs[static_cast<size_t>(index)].name);
        std::u16string typed = utf16Of(programs[static_cast<size_t>(index)].name);
        ParamValue value = -1.0;
        EXPECT_EQ(plugin.controller->getParamValueByString(kProgramId, typed.data(), value),
                  kResultOk);
        // Compared exactly, so the plug-in has to arrive at the same double as index / 3.0. For
        // index 1 a rounded 0.3333 would fail.
        EXPECT_EQ(value, index / 3.0);
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(kProgramId, index / 3.0), index);
        EXPECT_EQ(plugin.controller->plainParamToNormalized(kProgramId, index), index / 3.0);
    }
    for (int32_t index : {-1, 4, 100}) {
        String128 name;
        // The tests leave open which error is returned here, as long as it is not success.
        EXPECT_NE(plugin.units->getProgramName(list.id, index, name), kResultOk);
    }
    String128 name;
    EXPECT_NE(plugin.units->getProgramName(list.id + 1, 0, name), kResultOk);
    EXPECT_EQ(plugin.units->hasProgramPitchNames(list.id, 0), kResultFalse);
    EXPECT_EQ(plugin.units->getProgramInfo(list.id, 0, "name", name), kResultFalse);
    EXPECT_EQ(plugin.units->getSelectedUnit(), 0);
    EXPECT_EQ(plugin.units->selectUnit(0), kResultOk);
    // The six are plain normalised values.
    EXPECT_EQ(plugin.controller->normalizedParamToPlain(2, 0.3), 0.3);
    // For these six, plain and normalised values are the same number in both directions; only the
    // program parameter converts, between 0 to 3 and 0 to 1.
    EXPECT_EQ(plugin.controller->plainParamToNormalized(2, 0.3), 0.3);
}

// Choosing another program takes its values and tells the host; naming the
// current one again (a host resending an unchanged value) changes nothing,
// so the user's changes since stay.
TEST_P(Vst3Binaries, ChoosingAProgramOnTheControllerTakesItsValuesAndTellsTheHost) {
    Plugin plugin(factory(), false);
    ASSERT_TRUE(plugin);
    const auto& programs = reference::factoryPrograms();
    int32_t current = 0;
    // The sequence holds 3 and 0 twice in a row. Those repeats are the steps that must change
    // nothing; the others each choose another program. The last step returns to program 1 after it
    // had been left.
    for (int32_t index : {2, 1, 3, 3, 0, 0, 1}) {
        SCOPED_TRACE(programs[static_cast<size_t>(index)].name);
        const bool another = index != current;
        // Plays the part of the user's edit. A change to another program must overwrite it and a
        // repeat must keep it: at the first 3 parameter 2 takes that program's value, at the
        // second 3 it stays 0.123.
        ASSERT_EQ(plugin.controller->setParamNormalized(2, 0.123), kResultOk);
        EXPECT_TRUE(plugin.handler.edits.empty()) << "no value is echoed back to the host";
        ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, index / 3.0), kResultOk);
        for (size_t parameter = 0; parameter < 6; ++parameter) {
            // On a repeat only parameter 2 differs from the program, because it alone was edited
            // since. The program's floats are widened to double, which is exact, so an equality
            // check is right.
            const double expected =
                parameter == 2 && !another
                    ? 0.123
                    : static_cast<double>(programs[static_cast<size_t>(index)].values[parameter]);
            EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<ParamID>(parameter)),
                      expected)
                << "parameter " << parameter;
        }
        EXPECT_EQ(plugin.controller->getParamNormalized(kProgramId), index / 3.0);
        // The host hears of another program's six values as one edit each,
        // never of the program parameter it set itself, and no restart:
        // Ardour 7 sets a program holding a lock its restartComponent takes
        // again. The current program named again tells nothing.
        EXPECT_TRUE(plugin.handler.restarts.empty());
        // Six parameters with three calls each, begin, perform and end, give 18 entries.
        ASSERT_EQ(plugin.handler.edits.size(), another ? 18u : 0u);
        for (size_t parameter = 0; another && parameter < 6; ++parameter) {
            // The three entries of a parameter stand together, so parameter 2 has entries 6, 7 and
            // 8. The middle one is the perform call, and its value is the one compared below.
            const ComponentHandler::Edit* edit = &plugin.handler.edits[3 * parameter];
            for (char call : {'b', 'p', 'e'}) {
                EXPECT_EQ(edit->call, call);
                EXPECT_EQ(edit->id, static_cast<ParamID>(parameter));
                ++edit;
            }
            EXPECT_EQ(plugin.handler.edits[3 * parameter + 1].value,
                      static_cast<double>(programs[static_cast<size_t>(index)].values[parameter]));
        }
        // Emptied so that the check for no echo at the top of the next round sees just that
        // round's calls.
        plugin.handler.edits.clear();
        current = index;
    }
    // Values clamp into 0 to 1; NaN is refused.
    EXPECT_EQ(plugin.controller->setParamNormalized(4, 1.5), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(4), 1.0);
    EXPECT_EQ(plugin.controller->setParamNormalized(4, -2.0), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(4), 0.0);
    // NaN compares false with any bound, so clamping alone cannot be relied on to bring it into
    // range. It has to be refused, and the 0.0 from the step before must stay.
    EXPECT_EQ(plugin.controller->setParamNormalized(4, std::nan("")), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamNormalized(4), 0.0);
}

// ---- processing

class Vst3Layouts : public ::testing::TestWithParam<std::tuple<BinaryUnderTest, Layout>> {};

TEST_P(Vst3Layouts, ProcessMatchesReferenceBitForBit) {
    const BinaryUnderTest& binary = std::get<0>(GetParam());
    OSTREL_SKIP_UNAVAILABLE(binary);
    const Layout& layout = std::get<1>(GetParam());
    // A fixed seed makes a failure repeatable. The generator runs on through the loops, so each
    // frame count gets fresh content.
    std::mt19937 random(20261225u);
    for (const CoefficientSet& set : processing::coefficientSets(5, 29u)) {
        Plugin plugin(factoryOf(binary.path));
        ASSERT_TRUE(plugin);
        // The values are brought into range before they go to either side, so the plug-in and the
        // reference coefficients start from the same six numbers.
        const reference::ParameterValues values = processing::heldToRange(set.values);
        plugin.setValues(values);
        for (int32_t frames : processing::sweptFrameCounts()) {
            SCOPED_TRACE(set.name + ", " + std::to_string(frames) + " frames");
            const std::vector<float> content0 = processing::mixedContent(random, frames);
            const std::vector<float> content1 = processing::mixedContent(random, frames);
            processing::expectCallLikeReference(
                [&plugin](float** inputs, float** outputs, int32_t count) {
                    EXPECT_EQ(plugin.process(inputs, outputs, count), kResultOk);
                },
                reference::coefficientsFor(values), layout, content0, content1);
            // Stops at the first frame count that fails. The later ones would probably fail for
            // the same reason and bury the first message.
            if (HasFailure()) {
                return;
            }
        }
    }
}

// Combine runs each kernel with each layout, and the name joins the two, so a failure tells at
// once which pair it was.
INSTANTIATE_TEST_SUITE_P(
    Kernels, Vst3Layouts,
    ::testing::Combine(::testing::ValuesIn(kernelBinariesUnderTest()),
                       ::testing::ValuesIn(processing::allLayouts())),
    [](const ::testing::TestParamInfo<std::tuple<BinaryUnderTest, Layout>>& info) {
        return std::string(std::get<0>(info.param).kernel) + "_" + std::get<1>(info.param).name;
    });

// One time-stamped change as the test sends it.
struct TimedChange {
    // In frames from the start of the call. It may be negative or lie past the end, and value may
    // lie outside 0 to 1; the helpers below bring both into range.
    int32_t offset;
    ParamID id;
    double value;
};

// What the call must give: the reference run piece by piece, the values
// changed between the pieces (a program change takes its program's six),
// and the same pieces as separate VST 2 calls of the module of the same
// kernel. Changes come sorted by offset here; at one offset in the order
// given, which is the host's queue order too.
struct PieceResult {
    std::vector<float> output0;
    std::vector<float> output1;
};

void applyChange(reference::ParameterValues& values, const TimedChange& change) {
    if (change.id == kProgramId) {
        // Cuts 0 to 1 into four equal parts: 1/3 gives 1.33 and so program 1, 2/3 gives 2.67 and
        // so 2. At 1.0 the product is 4, which the minimum holds at 3, the last program.
        const int32_t program = std::min(3, static_cast<int32_t>(change.value * 4.0));
        values = reference::factoryPrograms()[static_cast<size_t>(program)].values;
        return;
    }
    // Held to 0 to 1 first and then narrowed to the float the effect works with. The ID has to be
    // below 6 here, since the array holds the six effect values and neither program nor bypass.
    values[change.id] = static_cast<float>(std::min(1.0, std::max(0.0, change.value)));
}

PieceResult referencePieces(reference::ParameterValues values,
                            const std::vector<TimedChange>& changes,
                            const std::vector<float>& input0, const std::vector<float>& input1) {
    const int32_t frames = static_cast<int32_t>(input0.size());
    PieceResult result{std::vector<float>(input0.size()), std::vector<float>(input1.size())};
    int32_t done = 0;
    for (const TimedChange& change : changes) {
        // An offset outside the call is moved to its nearest end. A change at the end or past it
        // is still applied, after the last frame, and so does not show in the output.
        const int32_t at = std::min(frames, std::max(0, change.offset));
        // Frames up to the change run with the old values. If the change lies where the call
        // already stands or before it, nothing runs and it applies at once, so done never moves
        // back. With 67 frames and a change at 1, one frame uses the start values and 66 the new
        // ones.
        if (at > done) {
            reference::process(reference::coefficientsFor(values), input0.data() + done,
                               input1.data() + done, result.output0.data() + done,
                               result.output1.data() + done, at - done);
            done = at;
        }
        applyChange(values, change);
    }
    // The rest of the call. It is zero frames long when a change stood at the very end, as in the
    // case at_the_end.
    reference::process(reference::coefficientsFor(values), input0.data() + done,
                       input1.data() + done, result.output0.data() + done,
                       result.output1.data() + done, frames - done);
    return result;
}

PieceResult vst2Pieces(const char* vst2Path, const reference::ParameterValues& start,
                       const std::vector<TimedChange>& changes, std::vector<float> input0,
                       std::vector<float> input1) {
    ostrel::host::EffectInstance effect = testing_support::newEffect(vst2Path);
    for (int32_t index = 0; index < 6; ++index) {
        effect.setParameter(index, start[static_cast<size_t>(index)]);
    }
    const int32_t frames = static_cast<int32_t>(input0.size());
    PieceResult result{std::vector<float>(input0.size()), std::vector<float>(input1.size())};
    int32_t done = 0;
    // Captures done by reference, so each call starts at the current position. It must run before
    // done moves on, or the piece would be read from and written to the wrong place.
    auto run = [&](int32_t count) {
        float* inputs[2] = {input0.data() + done, input1.data() + done};
        float* outputs[2] = {result.output0.data() + done, result.output1.data() + done};
        effect.processReplacing(inputs, outputs, count);
    };
    for (const TimedChange& change : changes) {
        const int32_t at = std::min(frames, std::max(0, change.offset));
        if (at > done) {
            run(at - done);
            done = at;
        }
        // The six values are read back, changed by the same applyChange as the reference uses, and
        // all written again. A program change thus reaches the VST 2 module as six parameter
        // values and not as a program selection.
        reference::ParameterValues values{};
        for (int32_t index = 0; index < 6; ++index) {
            values[static_cast<size_t>(index)] = effect.getParameter(index);
        }
        applyChange(values, change);
        for (int32_t index = 0; index < 6; ++index) {
            effect.setParameter(index, values[static_cast<size_t>(index)]);
        }
    }
    run(frames - done);
    return result;
}

struct ChangeCase {
    const char* name;
    int32_t frames;
    std::vector<TimedChange> changes;
};

// Changes placed where splitting a call is most delicate: around a block of eight frames, at its
// first and last frame, at its end and beyond, and several at one offset. In every_block, 41
// frames split at 8, 16, 24, 32 and 40 give five pieces of eight and one of a single frame.
std::vector<ChangeCase> changeCases() {
    return {
        {"none", 67, {}},
        {"at_0", 67, {{0, 0, 0.9}}},
        {"at_1", 67, {{1, 1, 0.7}}},
        {"at_7", 40, {{7, 2, 0.3}}},
        {"at_8", 40, {{8, 3, 0.1}}},
        {"at_9", 40, {{9, 4, 0.25}}},
        {"every_block", 41, {{8, 0, 0.2}, {16, 0, 0.4}, {24, 0, 0.6}, {32, 0, 0.8}, {40, 0, 1.0}}},
        {"several_at_one_offset", 33, {{5, 0, 0.1}, {5, 5, 0.9}, {5, 1, 1.0}, {20, 5, 0.2}}},
        {"one_parameter_twice_at_one_offset", 30, {{11, 4, 0.0}, {11, 4, 1.0}}},
        {"last_frame", 67, {{66, 5, 0.05}}},
        {"at_the_end", 67, {{67, 5, 0.05}}},
        {"past_the_end", 20, {{500, 0, 1.0}}},
        {"every_parameter",
         100,
         {{3, 0, 0.3}, {13, 1, 0.6}, {23, 2, 0.9}, {43, 3, 0.2}, {63, 4, 0.8}, {83, 5, 0.4}}},
        {"program_change", 64, {{12, kProgramId, 1.0 / 3.0}}},
        {"program_then_edit",
         64,
         {{0, kProgramId, 1.0}, {17, 2, 0.5}, {40, kProgramId, 2.0 / 3.0}}},
        {"jump_as_two_points", 50, {{19, 0, 0.1}, {20, 0, 0.95}}},
        {"long_call", 4099, {{1, 0, 0.8}, {1000, 3, 0.0}, {4095, 1, 1.0}}},
        {"out_of_range_values", 48, {{4, 0, 1.5}, {30, 2, -0.5}}},
    };
}

// The queues as a host fills them: one per parameter, in the order each
// parameter first changed, each queue's points in offset order.
void fillQueues(ParameterChanges& queues, const std::vector<TimedChange>& changes) {
    for (const TimedChange& change : changes) {
        queues.add(change.id, change.offset, change.value);
    }
}

// The order the plug-in applies changes in: by offset, and at one offset
// queue by queue in the host's order.
std::vector<TimedChange> appliedOrder(const std::vector<TimedChange>& changes) {
    // The parameters by first appearance. In several_at_one_offset this gives 0, 5, 1, so at frame
    // 5 the change of 5 comes before that of 1, although 1 is the lower ID.
    std::vector<ParamID> queueOrder;
    for (const TimedChange& change : changes) {
        if (std::find(queueOrder.begin(), queueOrder.end(), change.id) == queueOrder.end()) {
            queueOrder.push_back(change.id);
        }
    }
    std::vector<TimedChange> order = changes;
    // The sort has to be stable: two points of one parameter at one offset compare as equal and
    // must keep their order, because the later one wins. In one_parameter_twice_at_one_offset the
    // value must end at 1.0, not 0.0.
    std::stable_sort(order.begin(), order.end(), [&](const TimedChange& a, const TimedChange& b) {
        const int32_t offsetA = std::max(0, a.offset);
        const int32_t offsetB = std::max(0, b.offset);
        if (offsetA != offsetB) {
            return offsetA < offsetB;
        }
        // Each ID was entered into queueOrder above, so both searches find their entry and the
        // positions can be compared.
        return std::find(queueOrder.begin(), queueOrder.end(), a.id) <
               std::find(queueOrder.begin(), queueOrder.end(), b.id);
    });
    return order;
}

// The kernel comes as an index into kernelBinariesUnderTest() and not as the binary itself; the
// test and the naming function below look the entry up again.
class Vst3Changes : public ::testing::TestWithParam<std::tuple<size_t, ChangeCase>> {};

TEST_P(Vst3Changes, EachPieceIsAVst2CallOfThatManyFrames) {
    const size_t kernel = std::get<0>(GetParam());
    const ChangeCase& row = std::get<1>(GetParam());
    const BinaryUnderTest& binary = kernelBinariesUnderTest()[kernel];
    OSTREL_SKIP_UNAVAILABLE(binary);
    const char* vst2Path = binary.vst2Path;
    // The seed depends on the case's frame count, so a case gives the same input however the tests
    // are filtered. The layouts draw one after another and so get different content.
    std::mt19937 random(static_cast<uint32_t>(row.frames) * 7919u);
    const reference::ParameterValues start = reference::factoryPrograms()[3].values;
    for (const Layout& layout :
         {processing::allLayouts()[0], processing::allLayouts()[4], processing::allLayouts()[7]}) {
        SCOPED_TRACE(layout.name);
        const std::vector<float> content0 = processing::mixedContent(random, row.frames);
        const std::vector<float> content1 = processing::mixedContent(random, row.frames);
        const std::vector<TimedChange> order = appliedOrder(row.changes);
        const PieceResult expected = referencePieces(start, order, content0, content1);
        const PieceResult vst2 = vst2Pieces(vst2Path, start, order, content0, content1);
        // The VST 2 pieces are held against the reference first. If this fails together with the
        // checks further down, the cause is more likely shared by both formats than in how VST 3
        // splits a call.
        EXPECT_TRUE(processing::sameBits("VST 2 left", content0, expected.output0, vst2.output0));
        EXPECT_TRUE(processing::sameBits("VST 2 right", content1, expected.output1, vst2.output1));

        Plugin plugin(factoryOf(binary.path));
        ASSERT_TRUE(plugin);
        plugin.setValues(start);
        ParameterChanges queues;
        fillQueues(queues, row.changes);
        // Copies, since some layouts write the output over them. content0 and content1 stay as
        // they were for the comparison.
        std::vector<float> buffer0 = content0;
        std::vector<float> buffer1 = content1;
        std::vector<float> out0(content0.size());
        std::vector<float> out1(content1.size());
        float* inputs[2] = {buffer0.data(), buffer1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        if (layout.placement == processing::Placement::inPlace) {
            outputs[0] = buffer0.data();
            outputs[1] = buffer1.data();
        } else if (layout.placement == processing::Placement::crossed) {
            // Left output goes into the right channel's input and the reverse. The plug-in must
            // have read both inputs of a stretch of frames before it writes either output there.
            outputs[0] = buffer1.data();
            outputs[1] = buffer0.data();
        }
        ASSERT_EQ(plugin.process(inputs, outputs, row.frames, &queues), kResultOk);
        // Read through outputs and not from out0, because with the in-place and crossed layouts
        // the result lies in the input buffers.
        EXPECT_TRUE(processing::sameBits("left", content0, expected.output0,
                                         std::vector<float>(outputs[0], outputs[0] + row.frames)));
        EXPECT_TRUE(processing::sameBits("right", content1, expected.output1,
                                         std::vector<float>(outputs[1], outputs[1] + row.frames)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, Vst3Changes,
    ::testing::Combine(::testing::Range(size_t{0}, kernelBinariesUnderTest().size()),
                       ::testing::ValuesIn(changeCases())),
    [](const ::testing::TestParamInfo<std::tuple<size_t, ChangeCase>>& info) {
        return std::string(kernelBinariesUnderTest()[std::get<0>(info.param)].kernel) + "_" +
               std::get<1>(info.param).name;
    });

// A host's mistakes in a queue: skipped or taken in range, never a crash.
TEST_P(Vst3Binaries, ChangesAHostGotWrongAreSkippedOrClamped) {
    std::mt19937 random(71u);
    const int32_t frames = 48;
    const std::vector<float> content0 = processing::mixedContent(random, frames);
    const std::vector<float> content1 = processing::mixedContent(random, frames);
    const reference::ParameterValues start = reference::factoryPrograms()[2].values;

    // fill builds the faulty queues, and meaning lists the plain changes that must have the same
    // effect. That list goes to referencePieces as it stands, without appliedOrder, so it has to
    // be written in the order of application.
    struct Row {
        const char* name;
        std::function<void(ParameterChanges&)> fill;
        std::vector<TimedChange> meaning;  // what it must amount to
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"unknown ids",
         [](ParameterChanges& q) {
             q.add(8, 3, 0.5);
             q.add(1000, 4, 0.5);
             q.add(0xFFFFFFFFu, 5, 0.5);
             q.add(1, 10, 0.25);
         },
         {{10, 1, 0.25}}},
        {"NaN values",
         [nan](ParameterChanges& q) {
             // A NaN point is skipped by itself: the next point in the same queue still counts.
             q.add(0, 6, nan);
             q.add(0, 9, 0.75);
         },
         {{9, 0, 0.75}}},
        {"one queue, of an unknown id", [](ParameterChanges& q) { q.add(1000, 4, 0.5); }, {}},
        {"values beyond 0 to 1 in one queue",
         [](ParameterChanges& q) {
             q.add(1, 7, 1.5);
             q.add(1, 20, -0.5);
         },
         {{7, 1, 1.0}, {20, 1, 0.0}}},
        {"negative offset", [](ParameterChanges& q) { q.add(2, -40, 0.9); }, {{0, 2, 0.9}}},
        {"a point the queue cannot deliver",
         [](ParameterChanges& q) {
             ParameterQueue& queue = q.queue(3);
             // failingPoint is the index of the point whose reading fails. Index 1 is the one at
             // 15, so those at 5 and 25 remain and the queue goes on after the failure.
             queue.points = {{5, 0.1}, {15, 0.2}, {25, 0.3}};
             queue.failingPoint = 1;
         },
         {{5, 3, 0.1}, {25, 3, 0.3}}},
        // Points out of order: a later-listed earlier point applies where the
        // call already stands.
        {"unsorted points",
         [](ParameterChanges& q) {
             ParameterQueue& queue = q.queue(4);
             // The call stands at frame 30 when the point for frame 10 comes up, so both apply at
             // 30, in this order, and 0.1 is what the remaining 18 frames use.
             queue.points = {{30, 0.9}, {10, 0.1}};
         },
         {{30, 4, 0.9}, {30, 4, 0.1}}},
        {"two queues for one parameter",
         [](ParameterChanges& q) {
             // Queues for the same parameter are not merged or replaced: at frame 12 the first
             // sets 0.2, then the second 0.8, and the later one holds until frame 40.
             q.extraQueue(5).points = {{12, 0.2}};
             q.extraQueue(5).points = {{12, 0.8}, {40, 0.3}};
         },
         {{12, 5, 0.2}, {12, 5, 0.8}, {40, 5, 0.3}}},
        {"empty queue", [](ParameterChanges& q) { q.queue(0); }, {}},
        // A call's one point, alone in its queue, in each way it can fail.
        {"one NaN point", [nan](ParameterChanges& q) { q.add(0, 6, nan); }, {}},
        {"one point beyond 0 to 1", [](ParameterChanges& q) { q.add(1, 7, 1.5); }, {{7, 1, 1.0}}},
        {"one point the queue cannot deliver",
         [](ParameterChanges& q) {
             ParameterQueue& queue = q.queue(3);
             queue.points = {{5, 0.1}};
             queue.failingPoint = 0;
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new plug-in per row, so that the values one row leaves behind cannot affect the next.
        Plugin plugin(factory());
        ASSERT_TRUE(plugin);
        plugin.setValues(start);
        ParameterChanges queues;
        row.fill(queues);
        std::vector<float> out0(frames);
        std::vector<float> out1(frames);
        std::vector<float> in0 = content0;
        std::vector<float> in1 = content1;
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        // Faulty points do not make the call fail: it must still answer success and deliver its
        // audio.
        ASSERT_EQ(plugin.process(inputs, outputs, frames, &queues), kResultOk);
        const PieceResult expected = referencePieces(start, row.meaning, content0, content1);
        EXPECT_TRUE(processing::sameBits("left", content0, expected.output0, out0));
        EXPECT_TRUE(processing::sameBits("right", content1, expected.output1, out1));
    }
}

// A call without audio delivers the changes and touches no buffer, in each
// form a host sends it.
TEST_P(Vst3Binaries, FlushesApplyChangesAndTouchNoBuffer) {
    std::mt19937 random(3u);
    const int32_t frames = 37;
    const reference::ParameterValues target = reference::factoryPrograms()[1].values;
    // Two of these announce 37 frames but give no usable output, busesWithoutChannels and
    // nullChannels. The other three have a frame count of zero. The plug-in has to recognise both
    // kinds before it touches a pointer.
    enum class Form { noBuses, busesWithoutChannels, nullChannelArrays, nullChannels, zeroFrames };
    for (Form form : {Form::noBuses, Form::busesWithoutChannels, Form::nullChannelArrays,
                      Form::nullChannels, Form::zeroFrames}) {
        SCOPED_TRACE(static_cast<int>(form));
        Plugin plugin(factory());
        ASSERT_TRUE(plugin);
        ParameterChanges changes;
        for (size_t index = 0; index < 6; ++index) {
            changes.add(static_cast<ParamID>(index), 0, target[index]);
        }
        processing::GuardedChannel guard0(frames, 0);
        processing::GuardedChannel guard1(frames, 0);
        guard0.fill(processing::mixedContent(random, frames));
        guard1.fill(processing::mixedContent(random, frames));
        // Taken as bit patterns, so that content holding NaN still compares equal to itself.
        const std::vector<uint32_t> before0 = guard0.snapshot();
        const std::vector<uint32_t> before1 = guard1.snapshot();
        float* channels[2] = {guard0.frames(), guard1.frames()};
        float* nullChannels[2] = {nullptr, nullptr};
        AudioBusBuffers in{};
        AudioBusBuffers out{};
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.inputParameterChanges = &changes;
        // A stereo bus each way, of no frames; each form then takes away
        // or adds what makes it.
        if (form != Form::noBuses) {
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &in;
            data.outputs = &out;
            in.numChannels = 2;
            out.numChannels = 2;
            // Inputs and outputs point at the same guarded buffers, so a write through either
            // would show in the snapshots.
            in.channelBuffers32 = channels;
            out.channelBuffers32 = channels;
        }
        switch (form) {
        case Form::noBuses:
        case Form::zeroFrames:
            break;
        case Form::busesWithoutChannels:
            data.numSamples = frames;
            in.numChannels = 0;
            out.numChannels = 0;
            break;
        case Form::nullChannelArrays:
            in.channelBuffers32 = nullptr;
            out.channelBuffers32 = nullptr;
            break;
        case Form::nullChannels:
            data.numSamples = frames;
            out.channelBuffers32 = nullChannels;
            break;
        }
        ASSERT_EQ(plugin.processor->process(data), kResultOk);
        EXPECT_EQ(guard0.snapshot(), before0);
        EXPECT_EQ(guard1.snapshot(), before1);
        // The next call shapes with the flushed values.
        const std::vector<float> content0 = processing::mixedContent(random, frames);
        const std::vector<float> content1 = processing::mixedContent(random, frames);
        // The flush itself gives no audio to look at, so its effect is checked in the call that
        // follows, whose output must match the flushed values and not the ones a new plug-in has.
        processing::expectCallLikeReference(
            [&plugin](float** inputs, float** outputs, int32_t count) {
                EXPECT_EQ(plugin.process(inputs, outputs, count), kResultOk);
            },
            reference::coefficientsFor(target), processing::allLayouts()[0], content0, content1);
    }
    // No changes at all, null changes: still fine.
    Plugin plugin(factory());
    // All counts are zero and all pointers null, including the one to the parameter changes.
    ProcessData empty{};
    EXPECT_EQ(plugin.processor->process(empty), kResultOk);
}

TEST_P(Vst3Binaries, OutputSilenceFlagsNameTheChannelsThatAreAllZero) {
    Plugin plugin(factory());
    ASSERT_TRUE(plugin);
    plugin.setValues(reference::factoryPrograms()[3].values);
    const int32_t frames = 45;
    std::mt19937 random(9u);
    struct Row {
        const char* name;
        bool leftSilent;
        bool rightSilent;
        uint64_t inputFlags;
    };
    // The last two rows give flags that contradict the samples. The output flags must follow the
    // samples there: silence is reported though the host did not announce it, and a false
    // announcement is not passed on.
    const Row rows[] = {
        {"both silent", true, true, 3},           {"left silent", true, false, 1},
        {"right silent", false, true, 2},         {"neither", false, false, 0},
        {"silent, flags not set", true, true, 0}, {"flags wrongly set", false, false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<float> in0 = row.leftSilent ? std::vector<float>(frames, 0.0f)
                                                : processing::mixedContent(random, frames);
        std::vector<float> in1 = row.rightSilent ? std::vector<float>(frames, 0.0f)
                                                 : processing::mixedContent(random, frames);
        // Makes sure that a channel meant to sound has at least one sample that is clearly not
        // zero, whatever the random content holds.
        in0[0] = row.leftSilent ? 0.0f : 0.5f;
        in1[0] = row.rightSilent ? 0.0f : 0.5f;
        // Starts from 1.0, so an output that the plug-in never wrote cannot pass for silence.
        std::vector<float> out0(frames, 1.0f);
        std::vector<float> out1(frames, 1.0f);
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        // Starts with bits set, so flags that are merely left alone fail, also in the rows that
        // expect 0.
        uint64_t flags = 0xFF;
        ASSERT_EQ(plugin.process(inputs, outputs, frames, nullptr, row.inputFlags, &flags),
                  kResultOk);
        uint64_t zeros = 0;
        if (std::all_of(out0.begin(), out0.end(), [](float v) { return v == 0.0f; })) {
            zeros |= 1u;
        }
        if (std::all_of(out1.begin(), out1.end(), [](float v) { return v == 0.0f; })) {
            zeros |= 2u;
        }
        // Checked twice: here against the samples really written, and below against the row. The
        // second also requires that a silent input gives a silent output.
        EXPECT_EQ(flags, zeros);
        EXPECT_EQ(flags, (row.leftSilent ? 1u : 0u) | (row.rightSilent ? 2u : 0u));
    }
}

// ---- state

// The blob as the effect documents it, written here byte by byte.
std::vector<uint8_t> blobOf(const reference::ParameterValues& values, int32_t program,
                            const std::array<std::string, 4>& names, uint32_t version = 2,
                            bool bypassed = false) {
    // Four bytes of marker, four of version, 24 of values, four for the program and 96 of names
    // make 132 bytes; from version 2 on, four more for the bypass make 136.
    std::vector<uint8_t> blob = {'O', 'S', 'T', 'R'};
    auto put32 = [&blob](uint32_t word) {
        // Lowest byte first, by shifting, so the result does not depend on the byte order of the
        // machine: 0x00000102 is written as 02 01 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            blob.push_back(static_cast<uint8_t>(word >> shift));
        }
    };
    put32(version);
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(bits);
    }
    put32(static_cast<uint32_t>(program));
    for (const std::string& name : names) {
        // Name fields are 24 bytes wide whatever the name's length, with zeros behind it. A longer
        // name is cut at 24 so that it cannot run into the next field.
        std::vector<uint8_t> field(24, 0);
        std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 24));
        blob.insert(blob.end(), field.begin(), field.end());
    }
    if (version >= 2) {
        put32(bypassed ? 1u : 0u);
    }
    return blob;
}

// Indexed by program number, so the order has to match the factory programs.
const std::array<std::string, 4> kFactoryNames = {"Subtle", "Max", "Medium", "Default"};

std::pair<std::vector<float>, std::vector<float>> outputOf(Plugin& plugin,
                                                           const std::vector<float>& content0,
                                                           const std::vector<float>& content1) {
    std::vector<float> in0 = content0;
    std::vector<float> in1 = content1;
    std::vector<float> out0(in0.size());
    std::vector<float> out1(in1.size());
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_EQ(plugin.process(inputs, outputs, static_cast<int32_t>(in0.size())), kResultOk);
    return {out0, out1};
}

TEST_P(Vst3Binaries, StateIsTheDocumentedBlob) {
    Plugin plugin(factory());
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.processorState(),
              blobOf(reference::factoryPrograms()[0].values, 0, kFactoryNames));
    const reference::ParameterValues values = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f};
    plugin.setValues(values);
    // The values change and the program number stays 0: editing parameters does not select another
    // program.
    EXPECT_EQ(plugin.processorState(), blobOf(values, 0, kFactoryNames));
    // A program change at the audio thread makes its program current.
    ParameterChanges program;
    // 2/3 selects program 2. Afterwards its six values must have replaced the ones set above, as
    // the blob compared below shows.
    program.add(kProgramId, 0, 2.0 / 3.0);
    plugin.flush(&program);
    EXPECT_EQ(plugin.processorState(),
              blobOf(reference::factoryPrograms()[2].values, 2, kFactoryNames));
    // The controller has no state of its own. What is to be saved lies in the processor's blob,
    // and the controller accepts an empty stream without complaint.
    EXPECT_TRUE(plugin.controllerState().empty());
    MemoryStream nothing;
    EXPECT_EQ(plugin.controller->setState(&nothing), kResultOk);
}

TEST_P(Vst3Binaries, RestoredStateGivesTheSameBitsAndControllerValues) {
    std::mt19937 random(41u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 6; ++round) {
        Plugin saved(factory());
        reference::ParameterValues values;
        for (float& value : values) {
            value = unit(random);
        }
        saved.setValues(values);
        const std::vector<uint8_t> state = saved.processorState();

        Plugin restored(factory());
        MemoryStream stream(state);
        ASSERT_EQ(restored.component->setState(&stream), kResultOk);
        EXPECT_EQ(restored.processorState(), state);
        // A second stream over the same bytes, since reading moved the first one to its end.
        // Restoring the component does not rely on reaching the controller, which is handed the
        // state separately as hosts do.
        MemoryStream again(state);
        ASSERT_EQ(restored.controller->setComponentState(&again), kResultOk);
        for (size_t index = 0; index < 6; ++index) {
            EXPECT_EQ(restored.controller->getParamNormalized(static_cast<ParamID>(index)),
                      static_cast<double>(values[index]));
        }
        const std::vector<float> content0 = processing::mixedContent(random, 203);
        const std::vector<float> content1 = processing::mixedContent(random, 203);
        const auto before = outputOf(saved, content0, content1);
        const auto after = outputOf(restored, content0, content1);
        EXPECT_TRUE(processing::sameBits("left", content0, before.first, after.first));
        EXPECT_TRUE(processing::sameBits("right", content1, before.second, after.second));
    }
}

// A host's stream may hold more than this plug-in's record (Ardour hands
// over its whole preset): read from where it stands, only the blob, never
// seek; and a stream that hands out a few bytes per read works as well.
TEST_P(Vst3Binaries, StateIsReadFromTheStreamsPositionOnly) {
    const reference::ParameterValues values = {0.9f, 0.1f, 0.8f, 0.2f, 0.7f, 0.3f};
    // A blob of this version, and one saved before the bypass (version 1,
    // four bytes shorter): each read to its own end and no further.
    for (uint32_t version : {2u, 1u}) {
        const std::vector<uint8_t> blob = blobOf(values, 1, {"A", "B", "C", "D"}, version, true);
        // Saving always writes version 2. A version 1 blob cannot carry the bypass, so although
        // the helper is asked for one that is on, the state saved after loading it has the bypass
        // off.
        const std::vector<uint8_t> resaved =
            blobOf(values, 1, {"A", "B", "C", "D"}, 2, version >= 2);
        // Small limits force the reader to loop until it has the whole record. 131 is one byte
        // less than a version 1 blob, so its last byte comes alone in a second read.
        for (int32_t chunk : {0, 1, 5, 131}) {
            SCOPED_TRACE("version " + std::to_string(version) + ", chunk " + std::to_string(chunk));
            std::vector<uint8_t> content;
            content.reserve(37 + blob.size() + 19);
            for (size_t index = 0; index < 37 + blob.size() + 19; ++index) {
                // 37 bytes of filler go before the blob and 19 after it, with different values, so
                // bytes read from either side would not fit the record.
                const bool inBlob = index >= 37 && index < 37 + blob.size();
                content.push_back(inBlob ? blob[index - 37] : (index < 37 ? 0xEE : 0xDD));
            }
            Plugin plugin(factory());
            MemoryStream stream(content);
            stream.position = 37;
            stream.chunkLimit = chunk;
            ASSERT_EQ(plugin.component->setState(&stream), kResultOk);
            // For version 2 the position must be 37 + 136 = 173, for version 1 it must be 37 + 132
            // = 169. Reading 136 bytes regardless of version would swallow four that belong to the
            // host.
            EXPECT_EQ(stream.position, static_cast<int64_t>(37 + blob.size()));
            EXPECT_EQ(stream.seeks, 0);
            // The controller reads the same stream, so it is put back to where the record starts.
            stream.position = 37;
            ASSERT_EQ(plugin.controller->setComponentState(&stream), kResultOk);
            EXPECT_EQ(stream.position, static_cast<int64_t>(37 + blob.size()));
            EXPECT_EQ(stream.seeks, 0);
            EXPECT_EQ(plugin.processorState(), resaved);
            EXPECT_EQ(plugin.controller->getParamNormalized(0), static_cast<double>(values[0]));
            EXPECT_EQ(plugin.controller->getParamNormalized(kProgramId), 1.0 / 3.0);
            EXPECT_EQ(plugin.controller->getParamNormalized(kBypassId), version >= 2 ? 1.0 : 0.0);
            // Written where the stream stands, too.
            MemoryStream written(std::vector<uint8_t>(10, 0xAB));
            // Ten bytes already stand in the stream. The state has to follow them and leave them
            // as they are, which the two comparisons below check.
            written.position = 10;
            ASSERT_EQ(plugin.component->getState(&written), kResultOk);
            EXPECT_EQ(std::vector<uint8_t>(written.bytes.begin() + 10, written.bytes.end()),
                      resaved);
            EXPECT_EQ(std::vector<uint8_t>(written.bytes.begin(), written.bytes.begin() + 10),
                      std::vector<uint8_t>(10, 0xAB));
        }
    }
}

TEST_P(Vst3Binaries, BadStateIsRefusedAndChangesNothing) {
    const reference::ParameterValues good = {0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    const std::vector<uint8_t> valid = blobOf(good, 2, kFactoryNames);
    // The stream may hold more after the record (a host's preset around
    // it): a whole record with more after it is read and the rest left.
    struct Row {
        // recordThenMore marks the rows that are not bad after all: a whole record with further
        // bytes behind it, which must load. failReads makes the stream itself refuse to read.
        std::string name;
        std::vector<uint8_t> bytes;
        bool recordThenMore;
        bool failReads;
    };
    std::vector<Row> rows;
    for (testing_support::BadState& bad : testing_support::badStates(valid)) {
        rows.push_back({std::move(bad.name), std::move(bad.bytes), bad.recordThenMore, false});
    }
    // The bytes are valid here, so the refusal can come only from the failing reads.
    rows.push_back({"stream fails", valid, false, true});
    std::mt19937 random(5u);
    const std::vector<float> content0 = processing::mixedContent(random, 77);
    const std::vector<float> content1 = processing::mixedContent(random, 77);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Plugin plugin(factory());
        // Each differs from the value in good, so a record taken over in part would show in the
        // state. The controller's value below differs from both, as the two sides are checked
        // separately.
        plugin.setValues({0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f});
        ASSERT_EQ(plugin.controller->setParamNormalized(2, 0.375), kResultOk);
        const std::vector<uint8_t> before = plugin.processorState();
        const auto outputBefore = outputOf(plugin, content0, content1);

        MemoryStream stream(row.bytes);
        stream.failReads = row.failReads;
        MemoryStream controllerStream(row.bytes);
        controllerStream.failReads = row.failReads;
        if (row.recordThenMore) {
            EXPECT_EQ(plugin.component->setState(&stream), kResultOk);
            EXPECT_EQ(plugin.controller->setComponentState(&controllerStream), kResultOk);
            EXPECT_EQ(plugin.processorState(), valid);
            EXPECT_EQ(plugin.controller->getParamNormalized(2), static_cast<double>(good[2]));
            continue;
        }
        EXPECT_EQ(plugin.component->setState(&stream), kResultFalse);
        EXPECT_EQ(plugin.controller->setComponentState(&controllerStream), kResultFalse);

        EXPECT_EQ(plugin.processorState(), before);
        EXPECT_EQ(plugin.controller->getParamNormalized(2), 0.375);
        // The output is compared as well as the saved state, because values could be put back
        // while the coefficients computed from the rejected ones stayed in use.
        const auto outputAfter = outputOf(plugin, content0, content1);
        EXPECT_TRUE(processing::sameBits("left", content0, outputBefore.first, outputAfter.first));
    }
    Plugin plugin(factory());
    EXPECT_EQ(plugin.component->setState(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin.component->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(plugin.controller->setComponentState(nullptr), kInvalidArgument);
}

// ---- the bundle

TEST(Vst3Bundle, HoldsTheBinaryAndAModuleInfoThatMatchesIt) {
    const std::string bundle = shippedBundlePath();
    EXPECT_EQ(bundle.substr(bundle.size() - 11), "Ostrel.vst3");
    std::ifstream file(bundle + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file) << bundle;
    std::stringstream text;
    text << file.rdbuf();
    const std::string info = text.str();
    // A plain search in the text, not a JSON parse. The space after each colon is part of what is
    // looked for, so a generator that formats differently fails here even with the same content.
    for (const char* expected :
         {"\"Name\": \"Ostrel\"", "\"Version\": \"1.0.0\"", "\"Vendor\": \"Tarnwick\"",
          "\"CID\": \"EC6D613492C540E2984ADACD32C3C597\"",
          "\"CID\": \"E7F724558D5F426EA74F104A06F2EF90\"", "\"Category\": \"Audio Module Class\"",
          "\"Category\": \"Component Controller Class\"", "\"Name\": \"Ostrel (Optimized)\"",
          "\"Fx\"", "\"Distortion\"", "\"SDKVersion\": \"VST 3.7.14\""}) {
        EXPECT_NE(info.find(expected), std::string::npos) << expected;
    }
    const std::string binary = shippedBinaryPath();
    // The binary must lie inside the bundle. The rest of its path, checked below, has the folder
    // name that the VST 3 bundle format sets for each system and processor, where hosts look for
    // it.
    EXPECT_EQ(binary.substr(0, bundle.size()), bundle);
#if defined(_WIN32)
    EXPECT_EQ(binary.substr(bundle.size()), "/Contents/x86_64-win/Ostrel.vst3");
#elif defined(__aarch64__)
    EXPECT_EQ(binary.substr(bundle.size()), "/Contents/aarch64-linux/Ostrel.so");
#else
    EXPECT_EQ(binary.substr(bundle.size()), "/Contents/x86_64-linux/Ostrel.so");
#endif
}

}  // namespace
