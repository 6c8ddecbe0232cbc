/*
 * Turns the command line of the stub server into a StubConfig and holds the usage text. parse
 * walks the arguments once from left to right, takes an option's value from the argument after it,
 * and hands numbers to toNumber and PATH=N texts to pathRule. A bad argument ends the walk with
 * std::invalid_argument, so the caller gets a complete configuration, or none with the usage text
 * in out, or an exception. Settings are only collected and range-checked here, not acted on.
 */
#include "stub_config.h"

#include <stdexcept>
#include <utility>

namespace {
// Accepts text only when all of it is one decimal number within min..max, both ends included; what
// merely names the option in the message. std::stoll skips leading blanks and takes a sign, so "
// 5" and "+5" pass while "5 " does not.
long long toNumber(const std::string &text, const std::string &what, long long min, long long max) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception &) {
        // Text without digits and a number too big for long long both land here and share the one
        // error message below.
        used = 0;
    }
    // For "80x" std::stoll stops after two characters, so used is 2 against a size of 3 and the
    // text is refused.
    if (used == 0 || used != text.size() || value < min || value > max)
        throw std::invalid_argument(what + ": not a number in " + std::to_string(min) + ".." +
                                    std::to_string(max) + ": " + text);
    return value;
}

// PATH=N (or PATH alone when fallback is not negative); the path gets its leading "/".
std::pair<std::string, long long> pathRule(const std::string &text, const std::string &what,
                                           long long fallback, long long min, long long max) {
    // The last '=' splits, so a path may hold one itself: "/a?x=1=503" gives "/a?x=1" and 503.
    // Such a path needs its number written out even where there is a fallback. Without any '='
    // substr takes the whole text.
    const std::size_t equals = text.rfind('=');
    std::string path = text.substr(0, equals);
    // Refusing an empty path here also keeps the front() call below valid.
    if (path.empty() || (equals == std::string::npos && fallback < 0))
        throw std::invalid_argument(what + " wants PATH=N: " + text);
    if (path.front() != '/')
        path.insert(path.begin(), '/');
    const long long number =
        equals == std::string::npos ? fallback : toNumber(text.substr(equals + 1), what, min, max);
    return {path, number};
}
} // namespace

const StubConfig::Account &StubConfig::demoAccount() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Account account{"demo@kalvora.example", "demo1234"};
    return account;
}

std::string StubConfig::usage() {
    // The defaults named in this text are written by hand; a changed initialiser in StubConfig or
    // fallback in parse has to be repeated here.
    return "usage: publisher_stub [options]\n"
           "  --port P               listen on 127.0.0.1:P (0 = any free port; default 0)\n"
           "  --volumes DIR          serve DIR/<id>.db as volumes (titles from "
           "DIR/catalogue.json)\n"
           "  --account LOGIN:PASS   an account that can sign in (repeatable; default: a demo "
           "one)\n"
           "  --delay-ms N           wait N ms before every response\n"
           "  --status PATH=CODE[:ERRORCODE]  answer PATH with status CODE (repeatable)\n"
           "  --no-length            send volume files chunked, without Content-Length\n"
           "  --cut-after N          end volume bodies after N bytes (the connection is closed)\n"
           "  --hold-after N         volume bodies stop after N bytes while held: held from the "
           "start;\n"
           "                         the lines \"release\" and \"hold\" on standard input "
           "switch it\n"
           "                         (answered \"released\" and \"holding\" on standard "
           "output)\n"
           "  --tas-ix               download replies choose the tasix address\n"
           "  --published-version V  version of this product in version.json (default 2.0.0)\n"
           "  --test-mode            fixed tokens (test-token-N) and confirmation codes (12345)\n"
           "  --accounts-file FILE   keep accounts (salted password hashes) in FILE across "
           "restarts\n"
           "  --endless-body PATH[=CODE]\n"
           "                         answer PATH with status CODE (default 200) and a body that "
           "never ends\n"
           "                         (repeatable)\n"
           "  --drip PATH=MS         send the body of PATH's reply a byte (a chunk when chunked) "
           "at "
           "a time,\n"
           "                         MS ms apart (repeatable)\n"
           "  --short-length N       send only the first N bytes of volume files, with that "
           "length announced\n"
           "  --table-less           send a whole SQLite database without a volume's tables "
           "as every volume file\n";
}

std::optional<StubConfig> StubConfig::parse(const std::vector<std::string> &args,
                                            std::string &out) {
    StubConfig config;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Moves the loop's own index on, so the value is not read again as an option; call it once
        // per option. The next argument is taken whatever it looks like: "--volumes --port" names
        // a folder "--port". The reference points into args and outlives the lambda.
        const auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size())
                throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        // Help ends the parse at once: mistakes after it go unnoticed, while one before it has
        // already thrown.
        if (arg == "--help" || arg == "-h") {
            out = usage();
            return std::nullopt;
        } else if (arg == "--port") {
            config.port = static_cast<int>(toNumber(value(), arg, 0, 65535));
        } else if (arg == "--volumes") {
            config.volumesDir = value();
        } else if (arg == "--account") {
            const std::string &text = value();
            // The first colon splits, so a password may contain colons but a login cannot:
            // "ann:a:b" is login "ann" with password "a:b". Neither part may be empty.
            const std::size_t colon = text.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
                throw std::invalid_argument("--account wants LOGIN:PASSWORD");
            config.accounts.push_back({text.substr(0, colon), text.substr(colon + 1)});
        } else if (arg == "--delay-ms") {
            config.delayMs = static_cast<int>(toNumber(value(), arg, 0, 3600000));
        } else if (arg == "--status") {
            const std::string &text = value();
            const std::size_t equals = text.rfind('=');
            if (equals == std::string::npos || equals == 0)
                throw std::invalid_argument("--status wants PATH=CODE[:ERRORCODE]");
            std::string path = text.substr(0, equals);
            if (path.front() != '/')
                path.insert(path.begin(), '/');
            const std::string codes = text.substr(equals + 1);
            const std::size_t colon = codes.find(':');
            ForcedStatus forced;
            // For "/a=503:12" codes is "503:12", which gives status 503 and error code 12. Without
            // a colon substr takes all of codes and errorCode stays unset, which differs from an
            // error code of 0.
            forced.status =
                static_cast<int>(toNumber(codes.substr(0, colon), "--status code", 100, 599));
            if (colon != std::string::npos)
                forced.errorCode = static_cast<int>(
                    toNumber(codes.substr(colon + 1), "--status error code", 0, 2147483647));
            // A path given again replaces its earlier rule.
            config.statuses[path] = forced;
        } else if (arg == "--no-length") {
            config.noLength = true;
        } else if (arg == "--cut-after") {
            // The lower bound of 0 keeps the cast to unsigned from wrapping. A limit of 0 is a
            // real setting, distinct from the empty optional left when the option is absent.
            config.cutAfter =
                static_cast<std::uint64_t>(toNumber(value(), arg, 0, 9007199254740991LL));
        } else if (arg == "--hold-after") {
            config.holdAfter =
                static_cast<std::uint64_t>(toNumber(value(), arg, 0, 9007199254740991LL));
        } else if (arg == "--tas-ix") {
            config.tasIx = true;
        } else if (arg == "--published-version") {
            config.publishedVersion = value();
        } else if (arg == "--accounts-file") {
            config.accountsFile = value();
        } else if (arg == "--test-mode") {
            config.testMode = true;
        } else if (arg == "--endless-body") {
            // The fallback of 200 makes the code optional: "/big" is stored with 200, "/big=404"
            // with 404.
            const auto [path, status] = pathRule(value(), arg, 200, 100, 599);
            config.endlessBodies[path] = int(status);
        } else if (arg == "--drip") {
            // The negative fallback makes the pause mandatory, so "/big" alone is refused.
            const auto [path, pause] = pathRule(value(), arg, -1, 0, 3600000);
            config.drips[path] = int(pause);
        } else if (arg == "--short-length") {
            config.shortLength =
                static_cast<std::uint64_t>(toNumber(value(), arg, 0, 9007199254740991LL));
        } else if (arg == "--table-less") {
            config.tableLess = true;
        } else {
            throw std::invalid_argument("unknown option: " + arg);
        }
    }
    // Runs after the loop because only then is it known that no --account came; a single one is
    // enough to keep the demo account out.
    if (config.accounts.empty())
        config.accounts.push_back(demoAccount());
    return config;
}
