#include "telnet_target.h"

#include "link/rfc2217_client.h"
#include "link/telnet_codec.h"

namespace veltrane::fuzz {

namespace {

using link::Bytes;
using link::telnet::Event;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

int runTelnetTarget(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Bytes input(data + 1, data + size);
    const std::size_t cut = input.empty() ? 0 : data[0] % (input.size() + 1);

    // The reader: the same data and commands whole, cut in two, and byte by byte.
    Bytes wholeData;
    std::vector<Event> wholeEvents;
    bool endsMidCommand = false;
    {
        link::telnet::Reader reader;
        reader.feed(input, wholeData, wholeEvents);
        endsMidCommand = reader.midCommand();
    }
    {
        link::telnet::Reader reader;
        Bytes cutData;
        std::vector<Event> cutEvents;
        reader.feed(input.data(), cut, cutData, cutEvents);
        reader.feed(input.data() + cut, input.size() - cut, cutData, cutEvents);
        check(cutData == wholeData && cutEvents == wholeEvents);
    }
    {
        link::telnet::Reader reader;
        Bytes oneData;
        std::vector<Event> oneEvents;
        for (const std::uint8_t byte : input) reader.feed(&byte, 1, oneData, oneEvents);
        check(oneData == wholeData && oneEvents == wholeEvents);
    }
    // Data never grows: every data byte came from at least one input byte.
    check(wholeData.size() <= input.size());

    // The client, with the input in two arrivals: its answers are telnet commands only
    // (no data), each a negotiation or a com port subnegotiation, and it never answers more
    // than a bounded amount per command received.
    link::PortSettings settings;
    link::Rfc2217Client client(settings);
    Bytes answers = client.start();
    Bytes received;
    const Bytes first = client.receive(input.data(), cut, received);
    const Bytes second = client.receive(input.data() + cut, input.size() - cut, received);
    answers.insert(answers.end(), first.begin(), first.end());
    answers.insert(answers.end(), second.begin(), second.end());
    check(received == wholeData);
    link::telnet::Reader answerReader;
    Bytes answerData;
    std::vector<Event> answerEvents;
    answerReader.feed(answers, answerData, answerEvents);
    check(answerData.empty());
    check(!answerReader.midCommand());
    for (const Event& event : answerEvents) {
        if (event.kind == Event::Kind::Negotiation) {
            check(event.verb >= link::telnet::kWill && event.verb <= link::telnet::kDont);
        } else {
            check(event.kind == Event::Kind::Subnegotiation &&
                  event.option == link::telnet::kComPortOption);
        }
    }
    // Start, the four settings, and one answer of at most 13 bytes (a signature) per command.
    check(answerEvents.size() <= 5 + 4 + wholeEvents.size());
    // Ready needs the server's telnet; a server may still withdraw the com port option
    // afterwards (the line stays as it was set up).
    if (client.phase() == link::Rfc2217Client::Phase::Ready) check(client.heardTelnet());
    if (client.phase() != link::Rfc2217Client::Phase::Ready) check(!client.problem().isEmpty());
    // A request repeated changes nothing after its first time: of copies of the input's last
    // negotiation, at most the first is answered, whatever came before.
    if (!endsMidCommand && !wholeEvents.empty() &&
        wholeEvents.back().kind == Event::Kind::Negotiation) {
        const Bytes again =
            link::telnet::negotiation(wholeEvents.back().verb, wholeEvents.back().option);
        client.receive(again, received);
        for (int i = 0; i < 4; ++i) check(client.receive(again, received).empty());
    }
    // Purging before the option is taken sends nothing; after, one well-formed command.
    const Bytes purge = client.purge(link::telnet::com::kPurgeBoth);
    check(purge.empty() == !client.comPortAccepted());
    return 0;
}

}  // namespace veltrane::fuzz
