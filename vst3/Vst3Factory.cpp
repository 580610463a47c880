/*
 * Describes the module's two classes, the processor and the controller, and creates them on
 * request. The three class info calls share templates that fill the fields their structures have
 * in common, with the class index choosing ID, category and name. createInstance picks the class
 * by its ID and leaves the interface to the new object's own queryInterface. The factory is a
 * single static object: its reference count is kept for the host's sake and does not control its
 * lifetime.
 */
#include "vst3/Vst3Factory.h"

#include <cstring>
#include <new>

#include "effect/EffectIdentity.h"
#include "vst3/Vst3Controller.h"
#include "vst3/Vst3Layout.h"
#include "vst3/Vst3Processor.h"
#include "vst3/Vst3Text.h"

namespace ostrel::vst3 {

namespace {

constexpr int32_t kProcessorIndex = 0;
constexpr int32_t kClassCount = 2;

// A constant-initialised object with a trivial destructor: nothing runs at
// load or unload.
Vst3Factory factory;

// Must pass before the helpers below are used: they treat each index other than kProcessorIndex as
// the controller, so an index of 5 would describe a class that does not exist.
bool isClass(int32_t index) { return index >= 0 && index < kClassCount; }

const Tuid& classId(int32_t index) {
    return index == kProcessorIndex ? kProcessorClassId : kControllerClassId;
}

const char* categoryOf(int32_t index) {
    return index == kProcessorIndex ? kAudioEffectClass : kComponentControllerClass;
}

const char* nameOf(int32_t index) {
    return index == kProcessorIndex ? kIdentity.name : kIdentity.vst3ControllerName;
}

template <typename Info>
void fillCommon(int32_t index, Info& info) {
    std::memset(&info, 0, sizeof(info));
    // Copied as raw bytes, since a class ID is not text and may contain zeros.
    std::memcpy(info.cid, classId(index).bytes, sizeof(info.cid));
    info.cardinality = kManyInstances;
    // The category is 8-bit text in the Unicode structure too, so its size in bytes is also its
    // length in characters.
    copyText(info.category, sizeof(info.category), categoryOf(index));
}

template <typename Info>
void fillVersion2(int32_t index, Info& info) {
    info.classFlags = index == kProcessorIndex ? kDistributable : 0u;
    copyText(info.subCategories, sizeof(info.subCategories),
             index == kProcessorIndex ? kIdentity.vst3SubCategories : "");
    // A unit count rather than sizeof, because this template also fills PClassInfoW. Its fields
    // here are 16-bit, so sizeof would give 128 for room of 64 characters.
    constexpr size_t kUnits = 64;
    copyText(info.vendor, kUnits, kIdentity.vendor);
    copyText(info.version, kUnits, kIdentity.versionText);
    copyText(info.sdkVersion, kUnits, kSdkVersionString);
}

// Queries a new object for iid and hands the caller that reference alone:
// an object that does not have iid is gone again.
template <typename Object>
tresult createAs(const char* iid, void** obj) {
    // A failed allocation gives null and an error code instead of an exception thrown into the
    // host.
    Object* object = new (std::nothrow_t{}) Object;
    if (object == nullptr) {
        return kOutOfMemory;
    }
    const tresult result = object->queryInterface(iid, obj);
    // With a match the count goes from 1 to 2 and back to 1, the caller's reference. Without one
    // it goes from 1 to 0 and the object deletes itself.
    object->release();
    return result;
}

}  // namespace

Vst3Factory& moduleFactory() { return factory; }

tresult Vst3Factory::queryInterface(const char* iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (iid == nullptr) {
        return kInvalidArgument;
    }
    // One pointer can answer all four IDs because each factory interface extends the one before
    // it.
    if (!sameTuid(iid, kFUnknownIid) && !sameTuid(iid, kIPluginFactoryIid) &&
        !sameTuid(iid, kIPluginFactory2Iid) && !sameTuid(iid, kIPluginFactory3Iid)) {
        return kNoInterface;
    }
    *obj = static_cast<IPluginFactory3*>(this);
    addRef();
    return kResultOk;
}

uint32_t Vst3Factory::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3Factory::release() {
    // Never below zero, never freed: a host that releases once too often
    // finds the factory still there.
    uint32_t count = references_.load(std::memory_order_relaxed);
    // A failed exchange reloads count, so the test against zero is repeated on the current value.
    // A plain subtraction at 0 would wrap to the largest unsigned number.
    while (count > 0 &&
           !references_.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
    // After a successful exchange count still holds the old value: 3 answers 2.
    return count > 0 ? count - 1 : 0;
}

tresult Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) {
        return kInvalidArgument;
    }
    std::memset(info, 0, sizeof(*info));
    copyText(info->vendor, sizeof(info->vendor), kIdentity.vendor);
    copyText(info->url, sizeof(info->url), kIdentity.url);
    info->flags = kFactoryUnicode;
    return kResultOk;
}

int32_t Vst3Factory::countClasses() { return kClassCount; }

tresult Vst3Factory::getClassInfo(int32_t index, PClassInfo* info) {
    if (info == nullptr || !isClass(index)) {
        return kInvalidArgument;
    }
    fillCommon(index, *info);
    copyText(info->name, sizeof(info->name), nameOf(index));
    return kResultOk;
}

tresult Vst3Factory::getClassInfo2(int32_t index, PClassInfo2* info) {
    if (info == nullptr || !isClass(index)) {
        return kInvalidArgument;
    }
    fillCommon(index, *info);
    copyText(info->name, sizeof(info->name), nameOf(index));
    fillVersion2(index, *info);
    return kResultOk;
}

tresult Vst3Factory::getClassInfoUnicode(int32_t index, PClassInfoW* info) {
    if (info == nullptr || !isClass(index)) {
        return kInvalidArgument;
    }
    fillCommon(index, *info);
    copyText(info->name, 64, nameOf(index));
    fillVersion2(index, *info);
    return kResultOk;
}

// The context is accepted but not kept, so nothing has to be released later.
tresult Vst3Factory::setHostContext(FUnknown*) { return kResultOk; }

tresult Vst3Factory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) {
        return kInvalidArgument;
    }
    if (sameTuid(cid, kProcessorClassId)) {
        return createAs<Vst3Processor>(iid, obj);
    }
    if (sameTuid(cid, kControllerClassId)) {
        return createAs<Vst3Controller>(iid, obj);
    }
    // An unknown class ID gets the same answer as an interface the object lacks, with the caller's
    // pointer already null.
    return kNoInterface;
}

}  // namespace ostrel::vst3
