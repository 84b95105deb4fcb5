// A bus client on a bare socket, as a peer with a broken event loop is: it sends method calls
// and reads nothing until asked to, so that whatever it is sent piles up.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace rawbus {

// Owns one blocking socket. Connect must succeed before anything is sent; after that calls can be
// sent in any number, and their answers stay unread until Drain.
class Client {
public:
    ~Client() { Close(); }

    // Connects to the session bus of DBUS_SESSION_BUS_ADDRESS (a unix:path= address) and says Hello.
    bool Connect() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address == nullptr) return false;
        std::string a = address;
        auto at = a.find("unix:path=");
        if (at == std::string::npos) return false;
        // 10 is the length of "unix:path=". From "unix:path=/run/bus,guid=ab" this takes the 8
        // characters "/run/bus". With no separator the count becomes huge and substr stops at the
        // end of the string.
        std::string path = a.substr(at + 10, a.find_first_of(",;", at) - (at + 10));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        // The path must leave room for its closing zero, which the zeroed struct supplies. On this
        // and later failures the socket stays in fd_ for Close.
        if (fd_ < 0 || path.size() >= sizeof where.sun_path) return false;
        std::memcpy(where.sun_path, path.c_str(), path.size());
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) return false;
        // EXTERNAL takes the user id as the hex of its decimal digits: 1000 becomes 31303030.
        std::string hex;
        for (char c : std::to_string(::getuid())) {
            static const char kHex[] = "0123456789abcdef";
            hex += kHex[(c >> 4) & 15];
            hex += kHex[c & 15];
        }
        // The protocol wants a zero byte before the first command. It is built by count because a
        // literal would end at the zero.
        std::string auth = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
        if (!SendAll(auth)) return false;
        char reply[256];
        ssize_t n = ::recv(fd_, reply, sizeof reply, 0);
        if (n < 2 || std::strncmp(reply, "OK", 2) != 0) return false;
        // BEGIN ends the text phase, and Hello must be the first message after it. Its answer is
        // not read here, so Drain counts it as one extra "return".
        return SendAll("BEGIN\r\n") &&
               SendAll(Message("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", false, 0));
    }

    // A call of `method` on the player's interface, with one 16-bit argument when `withHandle`.
    bool Call(const std::string& method, bool withHandle, std::uint16_t handle) {
        // True means only that the socket took the bytes; whether the call was answered or refused
        // shows in Drain.
        return SendAll(Message("org.zoetrix.Zoetrix", "/org/zoetrix/Zoetrix", "org.zoetrix.Zoetrix", method, withHandle, handle));
    }

    // A call of `member` of `iface` on another object, with one string argument.
    bool CallWithString(const std::string& dest, const std::string& path, const std::string& iface,
                        const std::string& member, const std::string& argument) {
        return SendAll(Message(dest, path, iface, member, false, 0, &argument));
    }

    // Reads what has arrived until nothing more comes for `quietMs`; counts the method returns
    // ("return") and the errors by name.
    std::map<std::string, long> Drain(int quietMs) {
        // Splits milliseconds into seconds and microseconds: 2500 gives 2 and 500000. The wait
        // starts afresh at each recv, and 0 would mean no time limit at all.
        timeval wait{quietMs / 1000, (quietMs % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char block[1 << 16];
        for (;;) {
            ssize_t n = ::recv(fd_, block, sizeof block, 0);
            // Silence for the whole wait gives -1 and a closed connection gives 0; both end the
            // reading.
            if (n <= 0) break;
            in_.append(block, static_cast<std::size_t>(n));
            Parse();
        }
        // The counts run over the client's whole life, so a second Drain includes those of the
        // first.
        return counts_;
    }

    // Resetting fd_ lets the destructor follow an explicit Close without closing the number twice.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    // Fills with zeros up to the next multiple: 13 bytes padded to 8 become 16, and 16 stay 16.
    static void Pad(std::string& s, std::size_t to) { s.resize((s.size() + to - 1) / to * to, '\0'); }
    // Copies the machine's own byte order, which has to be little-endian to match the "l" that
    // Message declares.
    static void U32(std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
    // One header field: its code, a one-letter signature, then the value. After the padding these
    // first four bytes leave the position aligned for a 32-bit length. A signature value, 'g', has
    // a one-byte length instead.
    static void Field(std::string& s, char code, char sig, const std::string& value) {
        Pad(s, 8);
        s += code;
        s += '\1';
        s += sig;
        s += '\0';
        if (sig == 'g') {
            s += static_cast<char>(value.size());
        } else {
            U32(s, static_cast<std::uint32_t>(value.size()));
        }
        s += value;
        s += '\0';
    }
    std::string Message(const std::string& dest, const std::string& path, const std::string& iface,
                        const std::string& member, bool withHandle, std::uint16_t handle,
                        const std::string* text = nullptr) {
        // Built apart from the message, yet the padding still fits, because the fields start at
        // offset 16, a multiple of 8.
        std::string fields;
        Field(fields, 1, 'o', path);
        Field(fields, 2, 's', iface);
        Field(fields, 3, 's', member);
        Field(fields, 6, 's', dest);
        // The signature field describes the body and is left out when there is none. Pass a handle
        // or a text, not both, or the field would appear twice.
        if (withHandle) Field(fields, 8, 'g', "q");
        if (text != nullptr) Field(fields, 8, 'g', "s");
        std::string body;
        if (withHandle) body.append(reinterpret_cast<const char*>(&handle), 2);
        if (text != nullptr) {
            U32(body, static_cast<std::uint32_t>(text->size()));
            body += *text;
            body += '\0';
        }
        std::string out = "l";
        out += '\1';  // method call
        out += '\0';
        out += '\1';  // protocol version
        U32(out, static_cast<std::uint32_t>(body.size()));
        // Counts up before use, so the first serial is 1; the protocol does not allow 0.
        U32(out, ++serial_);
        // The length leaves out the padding that follows the fields; Parse rounds up to find the
        // body.
        U32(out, static_cast<std::uint32_t>(fields.size()));
        out += fields;
        Pad(out, 8);
        return out + body;
    }
    bool SendAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a broken
            // connection into a failed call instead of a signal that would end the test program.
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Counts each whole message read so far and drops it.
    void Parse() {
        std::size_t pos = 0;
        // 16 bytes are the least that hold both lengths.
        while (in_.size() - pos >= 16) {
            std::uint32_t bodyLength, fieldsLength;
            std::memcpy(&bodyLength, in_.data() + pos + 4, 4);
            std::memcpy(&fieldsLength, in_.data() + pos + 12, 4);
            // Rounds the header up to 8: fields of 61 bytes make 77, so the body starts at 80.
            std::size_t header = (16 + fieldsLength + 7) / 8 * 8;
            // An incomplete message stays in in_ until the next block brings the rest.
            if (in_.size() - pos < header + bodyLength) break;
            char type = in_[pos + 1];
            // 2 is a method return and 3 an error. Other types, such as signals, are skipped
            // uncounted.
            if (type == 2) {
                ++counts_["return"];
            } else if (type == 3) {
                std::string fields = in_.substr(pos + 16, fieldsLength);
                // Takes the first text in the fields that starts with "org.", up to its closing
                // zero; without one the count goes under "error".
                auto name = fields.find("org.");
                ++counts_[name == std::string::npos ? "error" : fields.substr(name, fields.find('\0', name) - name)];
            }
            pos += header + bodyLength;
        }
        in_.erase(0, pos);
    }

    int fd_ = -1;
    std::uint32_t serial_ = 0;
    std::string in_;
    std::map<std::string, long> counts_;
};

}  // namespace rawbus
