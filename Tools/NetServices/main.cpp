// NerinNetServices <facilitator|proxy|tester|master> [options]: runs one of the services games need to
// find each other and get through routers (NetService.h) until it is stopped.
//   --port <n>                 the service's port (default: the service's usual one; 0: any free port)
//   --bind <address>           bind this IPv4 address only
//   --max-connections <n>      peers served at once (default 256)
//   --seconds <n>              stop after that long
//   --stop-with-parent         stop when the process that started this one ends
//   --hostile <seed>           answer with random and lying messages, for testing games
//   --password <text>          proxy: the password servers and clients present
//   --relay-ports <a>-<b>|none proxy: the relay ports handed to servers (default 10747-10846)
//   --alternate-address <ip>   tester: a second address of this machine for the NAT-type probes
//   --public-test <n> <ms>     tester: connection attempts to a game's port, and the time between them
// Once listening it prints "NerinNetServices <service> ready on port <port>".

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Tools/NetServices/NetService.h"

namespace
{
std::atomic<bool> s_Stop{ false };

void OnSignal(int)
{
    s_Stop = true;
}

int Usage(const char* why)
{
    std::fprintf(stderr, "NerinNetServices: %s\nusage: NerinNetServices <facilitator|proxy|tester|master> [--port n] [--bind address] "
                         "[--max-connections n] [--seconds n] [--stop-with-parent] [--hostile seed] [--password text] "
                         "[--relay-ports a-b|none] [--alternate-address ip] [--public-test attempts ms]\n", why);
    return 2;
}

bool ReadNumber(const char* text, unsigned long maximum, unsigned long& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    return *end == 0 && out <= maximum && text[0] != '-';
}
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no service named");
    const std::string service = argv[1];
    std::unique_ptr<NetService> server;
    uint16_t defaultPort = 0;
    if (service == "facilitator")
        server = MakeFacilitator(), defaultPort = 50005;
    else if (service == "proxy")
        server = MakeRelayProxy(), defaultPort = 10746;
    else if (service == "tester")
        server = MakeConnectionTesterService(), defaultPort = 10737;
    else if (service == "master")
        server = MakeMasterServer(), defaultPort = 23466;
    else
        return Usage("unknown service");

    ServiceOptions options;
    options.port = defaultPort;
    unsigned long seconds = 0;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long number = 0;
        if (option == "--port" && ReadNumber(value, 65535, number))
            options.port = uint16_t(number), ++i;
        else if (option == "--bind" && value)
            options.bindAddress = value, ++i;
        else if (option == "--max-connections" && ReadNumber(value, 4096, number) && number > 0)
            options.maxConnections = int(number), ++i;
        else if (option == "--seconds" && ReadNumber(value, 86400UL * 365, number))
            seconds = number, ++i;
        else if (option == "--stop-with-parent")
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        else if (option == "--hostile" && ReadNumber(value, 0xFFFFFFFFUL, number))
            options.hostile = true, options.seed = uint32_t(number), ++i;
        else if (option == "--password" && value)
            options.password = value, ++i;
        else if (option == "--relay-ports" && value)
        {
            unsigned long first = 0, last = 0;
            const char* dash = std::strchr(value, '-');
            if (std::strcmp(value, "none") == 0)
                options.relayPortFirst = options.relayPortLast = 0;
            else if (dash && ReadNumber(std::string(value, dash).c_str(), 65535, first) && ReadNumber(dash + 1, 65535, last) &&
                     first > 0 && first <= last)
                options.relayPortFirst = uint16_t(first), options.relayPortLast = uint16_t(last);
            else
                return Usage("--relay-ports takes a range a-b of ports or none");
            ++i;
        }
        else if (option == "--alternate-address" && value)
            options.alternateAddress = value, ++i;
        else if (option == "--public-test" && ReadNumber(value, 100, number) && number > 0 && i + 2 < argc)
        {
            unsigned long ms = 0;
            if (!ReadNumber(argv[i + 2], 10000, ms))
                return Usage("--public-test takes an attempt count and milliseconds");
            options.publicTestAttempts = unsigned(number);
            options.publicTestIntervalMs = unsigned(ms);
            i += 2;
        }
        else
            return Usage(("cannot read option " + option).c_str());
    }

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    if (!server->Start(options))
        return 1;
    std::printf("NerinNetServices %s ready on port %u%s\n", service.c_str(), unsigned(server->GetPort()),
                options.hostile ? " (hostile)" : "");
    std::fflush(stdout);
    const uint64_t end = seconds ? PeerGetTime() + uint64_t(seconds) * 1000 : 0;
    while (!s_Stop && (!end || PeerGetTime() < end))
    {
        server->Update();
        PeerSleep(2);
    }
    return 0;
}
