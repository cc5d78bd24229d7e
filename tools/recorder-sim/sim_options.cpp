// Command-line options of the recorder simulator.
#include "recorder_sim.h"

#include <cstdlib>
#include <string>

namespace zrsim
{

// Turns the simulator's command line into a SimConfig and holds the usage text that describes it.
// ParseSimOptions walks the arguments once, matches each by exact name, fetches a value where the
// option takes one, and passes numeric text through ReadSimNumber with that option's limits before
// casting and storing it. Those limits are what let the narrowing casts keep the number unchanged.
// Failures come back as false plus a message in `error`, which must be empty on entry because the
// branches test it to choose their message. Limits and defaults are written again as plain text in
// SimUsage, so a change to one needs the other.
bool ReadSimNumber(const std::string& text, long lo, long hi, long& out)
{
    // strtol on an empty string converts nothing and leaves `end` at the terminator, so without
    // this test "" would pass as 0.
    if (text.empty())
        return false;
    // Only "0x" makes a number hex: a leading zero (a padded "010") is no octal sign here.
    const size_t nSign = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // The sign is skipped first, so "-0x10" is seen as hex and gives -16. For a lone "-" the
    // position equals the length, which compare() accepts; strtol then converts nothing and the
    // text is refused below.
    const bool bHex = text.compare(nSign, 2, "0x") == 0 || text.compare(nSign, 2, "0X") == 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, bHex ? 16 : 10);
    // The whole text must be used up, so "12a" fails. A number too large for long is clamped by
    // strtol to the end of its range and then fails any narrower limit.
    if (end == nullptr || *end != '\0' || v < lo || v > hi)
        return false;
    // Written only on success; a refused text leaves the caller's number as it was.
    out = v;
    return true;
}

// Returns one string literal, so the caller has nothing to free.
const char* SimUsage()
{
    return "usage: recorder-sim [options]\n"
           "  --port N            TCP port on 127.0.0.1 (default 2000; 0 = a free port, printed)\n"
           "  --channels N        4, 7, 8 or 16 (default 16)\n"
           "  --user NAME         account user ID (default admin)\n"
           "  --password PW       account password (default 1234)\n"
           "  --size WxH          picture size (default 352x240; e.g. 704x480, 1920x1080)\n"
           "  --fps N             frames per second (default 30)\n"
           "  --loop S            seconds of pre-encoded video per channel (default 2)\n"
           "  --product N         product number in the log-in answer (default 32)\n"
           "  --firmware-version M.N  firmware generation in the log-in answer (default 2.0; 1.1 and\n"
           "                      below: the older firmware, whose link end leaves the search's popup up)\n"
           "  --video-loss MASK   channels in video loss at start (bit n = channel n)\n"
           "  --audio             audio on from the start\n"
           "  --fragment N        LIVE_DATA fragment size in bytes (default 32768)\n"
           "  --threads N         encoder threads at start (default 4)\n"
           "  --time-offset S     seconds added to the recorder's clock (may be negative)\n"
           "  --log-requests      print every request received: request NAME CODE SIZE PAYLOAD-HEX\n"
           "  --download-rate B   downloads paced to B bytes per second (default: as fast as the socket takes)\n"
           "  --download-hold N   a download waits after its first N data messages (see download-hold)\n"
           "  --print-catalog     print the recordings at start: segment START END CHANNELS KINDS KIND-CHANNELS\n"
           "  --talk-file PATH    append the sound of the client's talk to PATH (8 kHz 16-bit PCM)\n"
           "  --cut CMD N         close the link after N wire bytes of the next message with command CMD\n"
           "  --stall CMD N       the same, but the link stays open and the recorder says nothing more on it\n"
           "  --unanswered CMD    requests with command CMD are read and never answered (may be repeated)\n"
           "  --play-fail CODE    playback requests are refused with PLAY_ON_FAIL and CODE (e.g. 83, no data)\n"
           "  --languages N       the recorder offers N languages (1..64, every seventh position empty): a\n"
           "                      list longer than the setup's list popup shows at once\n"
           "  --help\n"
           "While running, lines on standard input: 'loss CH on|off' (CH 1..16), 'rights ROW on|off' (the\n"
           "account's right of row 0..8), 'netlive CH on|off' (the account's right to watch channel CH\n"
           "live), 'rec on|off', 'relay N on|off' (N 1..4), 'alarm', 'firmware PATH'\n"
           "(writes a newer firmware image of the recorder's application to PATH, e.g.\n"
           "~/ZR7400/Upgrade/app.img), 'send CMD [BYTES]' (a message of command CMD, name or number, asked\n"
           "for or not), 'packet CMD SIZE [BYTES]' (one packet whose header claims SIZE payload bytes, followed\n"
           "by BYTES: hex digits, 'random N' or 'zeros N'), 'ack-payload CMD [BYTES]' (the recorder's own CMD\n"
           "messages, e.g. DB_UPDATE_ACK, carry BYTES from now on; none: no payload again), 'play-fail\n"
           "CODE|off' (playback requests refused with PLAY_ON_FAIL and CODE, or played again),\n"
           "'download-hold N|off' (a download waits after its first N data messages, or goes on), 'close',\n"
           "'quit'.\n";
}

// Values go straight into `c`, so on false it keeps the options handled before the bad one. A
// repeated option overwrites its earlier value, except --unanswered, which adds up. No arguments
// at all is a success that leaves `c` unchanged.
bool ParseSimOptions(const std::vector<std::string>& args, SimConfig& c, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Fetches the value of the current option and moves `i` onto it, so the loop's own ++i
        // then lands on the next option. The value is taken whatever it looks like, which lets
        // "--time-offset -5" work. `a` stays bound to the option's name, so later messages can
        // still use it.
        auto value = [&](std::string& out) -> bool
        {
            if (i + 1 >= args.size())
            {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--port")
        {
            // The pattern of most branches: with the value missing, value() has already filled
            // `error` and that message is kept; with a bad number `error` is still empty and gets
            // the range message. The comma expression makes the result false either way.
            if (!value(v) || !ReadSimNumber(v, 0, 65535, n))
                return error.empty() ? (error = "bad port: " + v, false) : false;
            c.port = uint16_t(n);
        }
        else if (a == "--channels")
        {
            // The range alone would let 5 through, so the permitted counts are tested one by one
            // as well.
            if (!value(v) || !ReadSimNumber(v, 1, 16, n) || (n != 4 && n != 7 && n != 8 && n != 16))
                return error.empty() ? (error = "channels must be 4, 7, 8 or 16", false) : false;
            c.channels = int(n);
        }
        else if (a == "--user")
        {
            if (!value(c.user))
                return false;
            // The limit counts bytes, not characters, so a multi-byte UTF-8 name reaches it
            // sooner.
            if (c.user.empty() || c.user.size() > 16)
                return error = "user ID must be 1..16 bytes", false;
        }
        else if (a == "--password")
        {
            if (!value(c.password))
                return false;
            // Unlike the user ID, an empty password is accepted.
            if (c.password.size() > 16)
                return error = "password must be at most 16 bytes", false;
        }
        else if (a == "--size")
        {
            if (!value(v))
                return false;
            size_t x = v.find('x');
            long w = 0, h = 0;
            // The npos test has to come first: npos + 1 wraps to 0, and the height would be read
            // from the start of the text. The split is at the first 'x', so a hex width fails
            // ("0x160x240" gives width "0") while "352x0xF0" is 352x240. Both sides must be even
            // because the 4:2:0 chroma planes have half the width and height.
            if (x == std::string::npos || !ReadSimNumber(v.substr(0, x), 64, 4080, w) ||
                !ReadSimNumber(v.substr(x + 1), 64, 4080, h) || w % 2 != 0 || h % 2 != 0)
                return error = "bad size (WxH, even, 64..4080): " + v, false;
            c.video.width = int(w);
            c.video.height = int(h);
        }
        else if (a == "--fps")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 60, n))
                return error.empty() ? (error = "fps must be 1..60", false) : false;
            c.video.fps = int(n);
        }
        else if (a == "--loop")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 60, n))
                return error.empty() ? (error = "loop must be 1..60 seconds", false) : false;
            c.video.loopSeconds = int(n);
        }
        else if (a == "--product")
        {
            if (!value(v) || !ReadSimNumber(v, 0, 255, n))
                return error.empty() ? (error = "product must be 0..255", false) : false;
            c.hello.productNumber = uint8_t(n);
        }
        else if (a == "--firmware-version")
        {
            long minor = 0;
            // npos stands for both a missing value and a text without a dot; whether `error` is
            // already set tells them apart below.
            const size_t dot = value(v) ? v.find('.') : std::string::npos;
            if (dot == std::string::npos || !ReadSimNumber(v.substr(0, dot), 0, 255, n) ||
                !ReadSimNumber(v.substr(dot + 1), 0, 255, minor))
                return error.empty() ? (error = "firmware version must be MAJOR.MINOR, each 0..255", false)
                                     : false;
            // Stored only once both halves have parsed. They are two whole numbers, not a decimal
            // fraction: "2.10" is major 2, minor 10.
            c.hello.productMajor = uint8_t(n);
            c.hello.productMinor = uint8_t(minor);
        }
        else if (a == "--video-loss")
        {
            if (!value(v) || !ReadSimNumber(v, 0, 0xFFFF, n))
                return error.empty() ? (error = "video-loss mask must be 0..0xFFFF", false) : false;
            // Bits count from 0: "5" or "0x5" sets bits 0 and 2, so channels 0 and 2 start in
            // loss.
            c.script.videoLossMask = uint16_t(n);
        }
        else if (a == "--audio")
        {
            c.script.audioOn = true;
        }
        else if (a == "--fragment")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 65535, n))
                return error.empty() ? (error = "fragment must be 1..65535", false) : false;
            c.script.streamFragmentSize = size_t(n);
        }
        else if (a == "--time-offset")
        {
            // 86400 x 365 x 30 is 946080000 seconds, which fits the int32_t it is cast to, in both
            // directions.
            if (!value(v) || !ReadSimNumber(v, -86400L * 365 * 30, 86400L * 365 * 30, n))
                return error.empty() ? (error = "time offset must be seconds within 30 years", false) : false;
            c.script.timeOffset = int32_t(n);
        }
        else if (a == "--log-requests")
        {
            c.logRequests = true;
        }
        else if (a == "--download-rate")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 1L << 40, n))
                return error.empty() ? (error = "download rate must be bytes per second above 0", false) : false;
            c.script.download.bytesPerSecond = uint64_t(n);
        }
        else if (a == "--download-hold")
        {
            if (!value(v) || !ReadSimNumber(v, 0, 0x7FFFFFFF, n))
                return error.empty() ? (error = "download-hold needs a count (0 or more)", false) : false;
            c.script.download.holdAfterMessages = int(n);
        }
        else if (a == "--print-catalog")
        {
            c.printCatalog = true;
        }
        else if (a == "--talk-file")
        {
            // An empty path passes value() with `error` still empty, so it gets the message of its
            // own here.
            if (!value(c.talkFile) || c.talkFile.empty())
                return error.empty() ? (error = "talk file needs a path", false) : false;
        }
        else if (a == "--cut" || a == "--stall")
        {
            std::string count;
            // Two values follow the option, command first. If the count is missing, the message
            // from value() is the one reported.
            if (!value(v) || !ReadSimNumber(v, 1, 0x1FF, n) || !value(count))
                return error.empty() ? (error = a + " needs a command (1..0x1FF) and a byte count", false) : false;
            long bytes = 0;
            // Both values are present by now, so `error` is empty and the message can be set
            // without the usual test.
            if (!ReadSimNumber(count, 0, 1L << 30, bytes))
                return error = a + " byte count must be 0 or more", false;
            c.script.cutCommand = uint16_t(n);
            c.script.cutAfterBytes = size_t(bytes);
            // Set both ways, not only for --stall: the two options share one set of fields, so the
            // last one given replaces the earlier one completely.
            c.script.cutKeepsLink = a == "--stall";
        }
        else if (a == "--unanswered")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 0x1FF, n))
                return error.empty() ? (error = "unanswered needs a command (1..0x1FF)", false) : false;
            c.script.unanswered.insert(uint16_t(n));
        }
        else if (a == "--play-fail")
        {
            if (!value(v) || !ReadSimNumber(v, 0, 0x7FFFFFFF, n))
                return error.empty() ? (error = "play-fail needs a refusal code (0 or more)", false) : false;
            // StartPlayback refuses for any code of 0 or more, so 0 is a real refusal code too,
            // not a way to switch refusing off.
            c.script.playback.refuseRequestsCode = int32_t(n);
        }
        else if (a == "--languages")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 64, n))
                return error.empty() ? (error = "languages must be 1..64", false) : false;
            c.script.system.languageNames = LongLanguageNames(int(n));
        }
        else if (a == "--threads")
        {
            if (!value(v) || !ReadSimNumber(v, 1, 64, n))
                return error.empty() ? (error = "threads must be 1..64", false) : false;
            c.encodeThreads = int(n);
        }
        else
        {
            // Names must match exactly, so "--port=2000" or a stray word ends the parsing here.
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

} // namespace zrsim
