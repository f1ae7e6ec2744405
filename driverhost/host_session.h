// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The driver host's side of the conversation with the program: it says Hello, then answers one
// request after another (load the image, open and close the device, device requests, unload)
// until the driver is unloaded or the program hangs up.

#include "platform/host_channel.h"
#include "platform/kernel_driver_loader.h"
#include "platform/unique_fd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace driverhost {

class HostSession {
public:
    // `socket` is the host's end, `elevated` whether the host has more rights than its caller.
    HostSession(int socket, bool elevated);

    // Returns the host's exit status: 0 after an unload or when the program hung up.
    // `afterHello` runs once the Hello is sent: what the host needs before the driver's code
    // runs, but the program need not wait for.
    int run(const std::function<void()>& afterHello = {});

private:
    // Answers one request; false when the host is to end after it.
    bool answer(const unsigned char* message, std::size_t size, platform::UniqueFd descriptor);
    void reply(std::uint32_t operation, std::uint32_t status, std::uint32_t flags = 0, const void* payload = nullptr,
               std::size_t payloadSize = 0, std::uint32_t count = 0);
    void load(const unsigned char* payload, std::size_t size, platform::UniqueFd image);
    void loadInstalled(const unsigned char* payload, std::size_t size);
    void loadCopy(std::uint32_t operation, const std::string& serviceName, int image);
    void control(std::uint32_t code, std::uint32_t outputSize, const unsigned char* input, std::size_t inputSize);
    // A request of the driver's list, answered with the entries that follow it (see
    // proto::kListAnswers).
    void listControl(std::uint32_t code, std::uint32_t outputSize);

    static constexpr std::size_t kListBatchEntries = 1024;

    int m_socket;
    bool m_elevated;
    std::unique_ptr<platform::LoadedDriver> m_driver;
    platform::UniqueFd m_image; // the private copy, open while the driver is loaded
    platform::ChannelBuffer m_incoming;
    std::vector<unsigned char> m_output;
    std::vector<unsigned char> m_batch;
};

} // namespace driverhost
