// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

/*
 * The contract between the service manager and a kernel-driver image. Plain C, so that a
 * driver can be written in C or C++; the driver includes this header and nothing else of
 * the platform layer.
 *
 * Starting a SERVICE_KERNEL_DRIVER service loads its image file and calls the one exported
 * entry point SlotweaveDriverEntry with a zeroed SlotweaveDriver whose loader fields are
 * set. The entry point fills in its device name and routines and returns 0, or refuses with
 * a Win32 error code; a refused start unloads the image again without calling `unload`.
 *
 * Each start runs the driver in a host process of its own (see platform/driver_host.h), on a
 * private copy of the image taken at the start. The structure and every output buffer end
 * where an inaccessible page begins, so a driver that writes past them ends its host, and its
 * caller sees the call fail. A driver still resets in its entry point and releases what it
 * holds in `unload`.
 *
 * The routines are called on the host's thread, one at a time, and must not call back into
 * the platform layer.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SLOTWEAVE_DRIVER_ABI_VERSION 2u
#define SLOTWEAVE_DRIVER_ENTRY_SYMBOL "SlotweaveDriverEntry"
/* Room for the device name, including its terminating NUL. */
#define SLOTWEAVE_DEVICE_NAME_SIZE 64u

#if defined(__GNUC__)
#define SLOTWEAVE_DRIVER_EXPORT __attribute__((visibility("default")))
#else
#define SLOTWEAVE_DRIVER_EXPORT
#endif

/*
 * Set by an entry point that would read more of its hardware with administrator rights than it
 * can with the rights it has. The service manager then tries to run the driver again in a host
 * with those rights, and keeps this one when that cannot be had.
 */
#define SLOTWEAVE_DRIVER_WANTS_RIGHTS 1u
/*
 * Set by an entry point whose requests write their output in place, as a driver of direct I/O
 * does: the whole output buffer goes back to the caller, and the count that a request reports
 * only tells the caller how much of it holds what the driver read. Without it, requests are
 * buffered and only the reported bytes go back.
 */
#define SLOTWEAVE_DRIVER_DIRECT_OUTPUT 2u

/* A routine's result: 0 for success, otherwise the Win32 error code that the caller sees. */
typedef uint32_t SlotweaveStatus;

typedef struct SlotweaveDriver {
    /* Set by the loader before the entry point runs. */
    uint32_t abiVersion;
    const char* serviceName;

    /*
     * Set by the entry point. The device is opened as "\\.\" followed by its name, compared
     * without regard to case; it must not contain a backslash. An empty name registers no
     * device.
     */
    char deviceName[SLOTWEAVE_DEVICE_NAME_SIZE];
    void* context;
    /* SLOTWEAVE_DRIVER_WANTS_RIGHTS, SLOTWEAVE_DRIVER_DIRECT_OUTPUT, or 0. */
    uint32_t flags;

    /* Optional. Told when the device is opened and closed; it is open once at a time. */
    void (*open)(void* context);
    void (*close)(void* context);

    /*
     * Optional; without it every request fails with ERROR_INVALID_FUNCTION. `input` is a copy
     * of the caller's input, `output` a zeroed buffer of `outputSize` bytes. On success the
     * first `*bytesReturned` bytes of `output` (at most `outputSize`) are copied back to the
     * caller, or all of it with SLOTWEAVE_DRIVER_DIRECT_OUTPUT; on failure nothing is.
     */
    SlotweaveStatus (*deviceControl)(void* context, uint32_t code, const void* input, uint32_t inputSize, void* output,
                                     uint32_t outputSize, uint32_t* bytesReturned);

    /*
     * Optional. Called when the service is stopped, never while the device is open. A nonzero
     * result refuses the stop: the driver stays loaded and the service keeps running.
     */
    SlotweaveStatus (*unload)(void* context);
    /*
     * Optional: requests that walk a list, one entry each, without input: `listFirstCode`
     * answers the first entry and `listNextCode` the next, until one fails at the end of the
     * list. The host may then run ahead of its caller through the list and send it many entries
     * at once; the driver still gets one request per entry, in the same order. So that its
     * caller cannot tell, a driver that names a list keeps to this: a next-entry request with
     * less output than the one before fails with ERROR_INSUFFICIENT_BUFFER without moving on,
     * one with more gets the same entry as with the same output (and, for a driver of direct
     * output, zeros after it). 0 when the driver has no such list.
     */
    uint32_t listFirstCode;
    uint32_t listNextCode;
} SlotweaveDriver;

typedef SlotweaveStatus (*SlotweaveDriverEntryRoutine)(SlotweaveDriver* driver);

#ifdef __cplusplus
}
#endif
