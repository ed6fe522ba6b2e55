// C++ helpers for objects that follow the VST 3 object model: one record per
// object, its interface table pointers first, then one reference count.
// The three entries of each interface are generated from the interface's slot
// (the number of table pointers in front of it), never from written offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "vst3_abi.h"

namespace qv {

// Interface pointer -> record: step back over the table pointers in front.
template <class Record, std::size_t Slot>
inline Record* recordFromInterface(void* self)
{
    return reinterpret_cast<Record*>(static_cast<char*>(self) - Slot * sizeof(void*));
}

// Record -> interface pointer: the address of its table-pointer member.
template <class Record>
inline void* interfaceAt(Record* record, std::size_t slot)
{
    return reinterpret_cast<char*>(record) + slot * sizeof(void*);
}

// One row of an object's queryInterface table: identifier -> interface slot.
struct InterfaceRow {
    const QvTuid* iid;
    std::size_t slot;
};

// The slot answering `iid`, or -1: rows are compared in order, first match wins.
template <std::size_t N>
constexpr std::ptrdiff_t findInterface(const InterfaceRow (&rows)[N], const char* iid)
{
    for (const InterfaceRow& row : rows)
        if (qvTuidEquals(iid, *row.iid)) return static_cast<std::ptrdiff_t>(row.slot);
    return -1;
}

// The shared queryInterface of a counted record.
template <class Record, std::size_t N>
Steinberg_tresult queryRecord(Record* record, const InterfaceRow (&rows)[N], const char* iid, void** obj)
{
    const std::ptrdiff_t slot = findInterface(rows, iid);
    if (slot < 0) {
        *obj = nullptr;
        return Steinberg_kNoInterface;
    }
    *obj = interfaceAt(record, static_cast<std::size_t>(slot));
    ++record->refCount;
    return Steinberg_kResultOk;
}

// Allocates one zero-filled record in one piece (malloc, as the module frees
// with free). Null when the heap is exhausted.
template <class Record>
Record* allocateRecord()
{
    void* memory = std::malloc(sizeof(Record));
    if (memory == nullptr) return nullptr;
    return new (memory) Record{};
}

// queryInterface, addRef and release of the interface at table slot `Slot` of
// `Record`. The record supplies `refCount` and `Record::interfaces` (its
// queryInterface table); the release that reaches zero frees the record alone.
template <class Record, std::size_t Slot>
struct ComEntries {
    static Steinberg_tresult SMTG_STDCALL queryInterface(void* self, const Steinberg_TUID iid, void** obj)
    {
        return queryRecord(recordFromInterface<Record, Slot>(self), Record::interfaces, iid, obj);
    }
    static Steinberg_uint32 SMTG_STDCALL addRef(void* self)
    {
        Record* record = recordFromInterface<Record, Slot>(self);
        return ++record->refCount;
    }
    static Steinberg_uint32 SMTG_STDCALL release(void* self)
    {
        Record* record = recordFromInterface<Record, Slot>(self);
        const Steinberg_uint32 count = record->refCount - 1;
        if (count == 0) {
            std::free(record);
            return 0;
        }
        record->refCount = count;
        return count;
    }
};

}  // namespace qv
