// recorder-sim: a simulated recorder on a loopback port, for demos and manual tests.
#include "link/protocol.h"
#include "recorder_sim.h"

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
    {
        if (a == "--help" || a == "-h")
        {
            std::fputs(zrsim::SimUsage(), stdout);
            return 0;
        }
    }
    zrsim::SimConfig config;
    // A camera that loses its signal is no longer streamed, so the client shows its video-loss picture at once
    // (the library keeps both bits by default for the protocol tests).
    config.script.lossClearsStreaming = true;
    std::string error;
    if (!zrsim::ParseSimOptions(args, config, error))
    {
        std::fprintf(stderr, "recorder-sim: %s\n%s", error.c_str(), zrsim::SimUsage());
        return 2;
    }

    // Signals are taken by this thread alone (sigwait below); every other thread inherits the mask.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);

    if (config.logRequests)
    {
        // One line per request, flushed at once, for tests that follow what the client asks for.
        config.onRequest = [](const zrsim::RequestRecord& rec)
        {
            std::string hex;
            char byte[3];
            for (size_t i = 0; i < rec.payload.size() && i < 64; ++i)
            {
                std::snprintf(byte, sizeof byte, "%02x", rec.payload[i]);
                hex += byte;
            }
            const char* pszName = CommandName(rec.command, DIR_CLIENT);
            std::printf("request %s 0x%03x %zu %s\n", pszName != nullptr ? pszName : "?", unsigned(rec.command),
                        rec.payload.size(), hex.empty() ? "-" : hex.c_str());
            std::fflush(stdout);
        };
    }
    zrsim::RecorderSim sim(config);
    if (!sim.Start())
    {
        std::fprintf(stderr, "recorder-sim: %s\n", sim.error().c_str());
        return 1;
    }
    std::printf("recorder-sim listening on %s:%u\n", config.bindAddress.c_str(), unsigned(sim.port()));
    // The simulator's own test account, printed so that a tester can log in with it.
    std::printf("account: %s / %s\n", config.user.c_str(), config.password.c_str());
    std::printf("channels: %d, picture %dx%d at %d fps\n", config.channels, config.video.width,
                config.video.height, config.video.fps);
    if (config.printCatalog)
        std::fputs(zrsim::CatalogText(sim.config().catalog).c_str(), stdout);
    std::fflush(stdout);

    // Commands on standard input; end of input leaves the simulator running until a signal.
    std::thread(
        [&sim]
        {
            std::string line;
            while (std::getline(std::cin, line))
            {
                std::istringstream in(line);
                std::string cmd;
                in >> cmd;
                if (cmd == "loss")
                {
                    int ch = 0;
                    std::string state;
                    in >> ch >> state;
                    if (ch >= 1 && ch <= 16 && (state == "on" || state == "off"))
                        sim.SetVideoLoss(ch - 1, state == "on");
                    else
                        std::fprintf(stderr, "usage: loss CH on|off (CH 1..16)\n");
                }
                else if (cmd == "silence")
                {
                    std::string state;
                    in >> state;
                    if (state == "on" || state == "off")
                        sim.UpdateScript([&](zrsim::Script& s) { s.silence = state == "on"; });
                    else
                        std::fprintf(stderr, "usage: silence on|off\n");
                }
                else if (cmd == "close")
                {
                    sim.CloseClient();
                }
                else if (cmd == "quit")
                {
                    ::kill(::getpid(), SIGTERM);
                    return;
                }
                else if (std::string reply, error; zrsim::RunSetupCommand(sim, line, reply, error) ||
                                                   zrsim::RunFirmwareCommand(sim, line, reply, error))
                {
                    if (!error.empty())
                        std::fprintf(stderr, "%s\n", error.c_str());
                    else
                    {
                        std::printf("%s\n", reply.c_str());
                        std::fflush(stdout);
                    }
                }
                else if (std::string error; zrsim::RunRecordCommand(sim, line, error) ||
                                            zrsim::RunInjectCommand(sim, line, error) ||
                                            zrsim::RunPlaybackCommand(sim, line, error) ||
                                            zrsim::RunDownloadCommand(sim, line, error))
                {
                    if (!error.empty())
                        std::fprintf(stderr, "%s\n", error.c_str());
                }
                else if (!cmd.empty())
                {
                    std::fprintf(stderr,
                                 "commands: loss CH on|off, rights ROW on|off, netlive CH on|off, "
                                 "rec on|off, relay N on|off, alarm, setup save PATH, firmware PATH, "
                                 "send CMD [BYTES], packet CMD SIZE [BYTES], ack-payload CMD [BYTES], "
                                 "play-fail CODE|off, download-hold N|off, "
                                 "silence on|off, close, quit\n");
                }
            }
        })
        .detach();

    // Wait for the video loops (or a signal), then for a signal.
    bool ready = false;
    int rc = 0;
    for (;;)
    {
        if (!ready)
        {
            if (sim.WaitMediaReady(std::chrono::milliseconds(200)))
            {
                ready = true;
                std::printf("video loops ready\n");
                std::fflush(stdout);
            }
            else if (!sim.error().empty())
            {
                std::fprintf(stderr, "recorder-sim: %s\n", sim.error().c_str());
                rc = 1;
                break;
            }
        }
        timespec poll = {0, ready ? 500000000L : 0L};
        if (sigtimedwait(&sigs, nullptr, &poll) > 0)
            break;
    }
    sim.Stop();
    std::fflush(stdout);
    std::_Exit(rc); // the input thread may still be blocked reading
}
