/*
 * Assembles a line-based text program into bytecode and the movie settings that go with it, in a
 * single pass. Each line is cut into tokens and handled by the innermost open block: a method,
 * else a class, else the top level. Instructions go to the open method's builder, while their
 * names, strings and large numbers go to pools in one shared bytecode file. An .end line closes
 * the innermost block and stores it there. After the last line, a script that creates the classes
 * is generated and the file is serialized. Constants and super classes must therefore stand before
 * their use; labels need not.
 */
#include "program.h"

#include "abc_code.h"
#include "abc_file.h"

#include <charconv>
#include <map>
#include <memory>
#include <optional>

namespace moviegen {

namespace {

using namespace abc;

// One word or string of a source line. The quoted mark keeps the text "12" apart from the number
// 12, and "true" apart from the keyword, even after the token has passed through a .const.
struct Token {
    std::string text;
    bool quoted = false;
};

// Cuts one line into tokens. Commas and parentheses count as blanks, so .method move(x, y) gives
// the four tokens .method, move, x and y. A blank line or a pure comment gives no tokens and is no
// error.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // Starts a comment only between tokens; the string loop below takes a semicolon as text.
        if (c == ';')
            break;
        if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c == '"') {
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d != '\\') {
                    t.text += d;
                    continue;
                }
                // A backslash at the very end leaves closed false, so the line is reported as an
                // unterminated string.
                if (i >= line.size())
                    break;
                char e = line[i++];
                switch (e) {
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case '"': t.text += '"'; break;
                case '\\': t.text += '\\'; break;
                case 'u': {
                    if (i + 4 > line.size()) {
                        error = "short \\u escape";
                        return false;
                    }
                    unsigned cp = 0;
                    auto r = std::from_chars(line.data() + i, line.data() + i + 4, cp, 16);
                    if (r.ptr != line.data() + i + 4) {
                        error = "bad \\u escape";
                        return false;
                    }
                    i += 4;
                    if (cp < 0x80) {
                        t.text += char(cp);
                    } else if (cp < 0x800) {
                        t.text += char(0xC0 | (cp >> 6));
                        t.text += char(0x80 | (cp & 0x3F));
                    } else {
                        t.text += char(0xE0 | (cp >> 12));
                        t.text += char(0x80 | ((cp >> 6) & 0x3F));
                        t.text += char(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default: error = std::string("unknown escape \\") + e; return false;
                }
            }
            if (!closed) {
                error = "unterminated string";
                return false;
            }
            out.push_back(std::move(t));
            continue;
        }
        std::size_t start = i;
        // A quote also ends a bare word, so a string may follow one without a blank between them.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ',' &&
               line[i] != '(' && line[i] != ')' && line[i] != ';' && line[i] != '"')
            ++i;
        out.push_back({std::string(line.substr(start, i - start)), false});
    }
    return true;
}

// Reads a whole word as a decimal or 0x integer; leftover characters, an empty word or a value
// beyond 64 bits give no result. The sign comes off first because it stands before the prefix,
// which from_chars does not know: -0x10 is read as 10 in base 16 and returned as -16.
std::optional<std::int64_t> parse_int(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    std::int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return neg ? -v : v;
}

// Reads decimal notation, with or without an exponent, such as 0.5 or 1e3. It accepts 12 as well,
// so a caller that treats integers differently must try parse_int first.
std::optional<double> parse_double(std::string_view s) {
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Ancestors of the player's classes the programs extend, nearest last.
const std::map<std::string, std::vector<std::string>, std::less<>>& builtin_chains() {
    // Built once, on the first call. Each chain ends with the class it is stored under, so it can
    // be copied as it stands into a class that extends that one.
    static const std::map<std::string, std::vector<std::string>, std::less<>> chains = [] {
        std::map<std::string, std::vector<std::string>, std::less<>> m;
        m["Object"] = {"Object"};
        m["flash.events:EventDispatcher"] = {"Object", "flash.events:EventDispatcher"};
        // A copy, not a reference: it grows by one class at a time and is stored after each step.
        // Shape branches off through its own copy, because InteractiveObject is not among its
        // ancestors.
        auto display = m["flash.events:EventDispatcher"];
        display.push_back("flash.display:DisplayObject");
        m["flash.display:DisplayObject"] = display;
        auto shape = display;
        shape.push_back("flash.display:Shape");
        m["flash.display:Shape"] = shape;
        display.push_back("flash.display:InteractiveObject");
        m["flash.display:InteractiveObject"] = display;
        display.push_back("flash.display:DisplayObjectContainer");
        m["flash.display:DisplayObjectContainer"] = display;
        display.push_back("flash.display:Sprite");
        m["flash.display:Sprite"] = display;
        display.push_back("flash.display:MovieClip");
        m["flash.display:MovieClip"] = display;
        m["flash.text:Font"] = {"Object", "flash.text:Font"};
        return m;
    }();
    return chains;
}

// The class being read, from its .class line to its .end. Its parts collect here because the
// bytecode file takes a class only as a whole, with its constructor index and traits.
struct ClassState {
    std::string name;
    std::vector<std::string> chain; // ancestors, nearest last
    InstanceInfo instance;
    // Empty until an .init block has ended; end_class generates a constructor if it still is.
    std::optional<std::uint32_t> iinit;
    std::vector<Trait> class_traits;
    // Variables, methods and class methods together, so a name cannot be used both on the class
    // object and on its instances.
    std::vector<std::string> members;
};

struct MethodState {
    std::string name;
    bool constructor = false;
    bool on_class = false; // a method of the class object, not of its instances
    std::uint32_t param_count = 0;
    // Register numbers by name: this is 0, then come the parameters, then the locals in order of
    // declaration.
    std::map<std::string, std::uint32_t, std::less<>> regs;
    std::unique_ptr<CodeBuilder> code;
    std::map<std::string, Label, std::less<>> labels;
};

// Serves one program only: its pools, constants and classes are never cleared, so each text needs
// a new object.
class Assembler {
public:
    // Both namespaces are registered once and their indexes kept. Bare names in instructions are
    // searched in the set of the two, while the classes and members a program defines are named in
    // the public one alone.
    Assembler(const std::string& file_name, Program& out) : file_name_(file_name), out_(out) {
        std::uint32_t pub = file_.ns(ns_kind::package, "");
        std::uint32_t as3 = file_.ns(ns_kind::namespace_, as3_namespace);
        public_ns_ = pub;
        open_set_ = file_.ns_set({pub, as3});
    }

    // Feeds the text line by line and stops at the first error, reported with the file name and a
    // line number counted from 1. A last line without a newline is handled too, as the end of the
    // text then serves as its end.
    bool run(std::string_view text, std::string& error) {
        int line_no = 0;
        std::size_t pos = 0;
        std::vector<Token> tokens;
        while (pos <= text.size()) {
            std::size_t eol = text.find('\n', pos);
            if (eol == std::string_view::npos)
                eol = text.size();
            std::string_view line = text.substr(pos, eol - pos);
            pos = eol + 1;
            ++line_no;
            line_ = line_no;
            std::string err;
            // line_tokens reads the first token at once, so it must not be given an empty list.
            if (!tokenize(line, tokens, err) || (!tokens.empty() && !line_tokens(tokens, err))) {
                error = file_name_ + ":" + std::to_string(line_no) + ": " + err;
                return false;
            }
            if (eol == text.size())
                break;
        }
        std::string err;
        // Both pointers are null between blocks, so one still set means a missing .end. Without
        // this test the open class would be silently left out, since finish_script sees only
        // closed ones.
        if (method_ || class_) {
            error = file_name_ + ": missing .end at the end of the file";
            return false;
        }
        if (!finish_script(err)) {
            error = file_name_ + ": " + err;
            return false;
        }
        ByteWriter abc = file_.serialize();
        // Tested before the bytes are handed over, so out_ never receives bytecode from a failed
        // serialization.
        if (!abc.fault().empty()) {
            error = file_name_ + ": the bytecode file: " + abc.fault();
            return false;
        }
        out_.abc = abc.data();
        return true;
    }

private:
    bool line_tokens(const std::vector<Token>& t, std::string& err) {
        const std::string& head = t[0].text;
        if (t[0].quoted) {
            err = "a line cannot start with a string";
            return false;
        }
        // The method comes before the class, since class_ stays set while one of its methods is
        // open. Top-level directives are therefore not understood inside a class: a .const there
        // is an error.
        if (method_)
            return method_line(t, err);
        if (class_)
            return class_line(t, err);
        if (head == ".movie") {
            // Names and values come in pairs and in free order, hence the step of two. Width and
            // height drop a fraction, while the rate keeps it.
            for (std::size_t i = 1; i + 1 < t.size(); i += 2) {
                auto v = parse_double(t[i + 1].text);
                if (!v) {
                    err = "bad number " + t[i + 1].text;
                    return false;
                }
                if (t[i].text == "width")
                    out_.width = static_cast<int>(*v);
                else if (t[i].text == "height")
                    out_.height = static_cast<int>(*v);
                else if (t[i].text == "rate")
                    out_.rate = *v;
                else {
                    err = "unknown movie property " + t[i].text;
                    return false;
                }
            }
            return true;
        }
        if (head == ".font") {
            if (t.size() < 4 || t.size() > 5 || (t.size() == 5 && t[4].text != "bold")) {
                err = ".font ClassName face.ttf glyph-set [bold]";
                return false;
            }
            out_.fonts.push_back({t[1].text, t[2].text, t[3].text, t.size() == 5});
            return true;
        }
        if (head == ".document") {
            if (t.size() != 2) {
                err = ".document ClassName";
                return false;
            }
            out_.document = t[1].text;
            return true;
        }
        if (head == ".const") {
            if (t.size() != 3) {
                err = ".const NAME value";
                return false;
            }
            // The whole token is stored, so a string constant stays a string. A later .const of
            // the same name replaces the value for the lines after it.
            constants_[t[1].text] = t[2];
            return true;
        }
        if (head == ".class")
            return begin_class(t, err);
        err = "unexpected " + head;
        return false;
    }

    // Opens a class whose super class is built in or already closed. That order is needed twice:
    // the chain can be copied at once, and finish_script, which creates classes in closing order,
    // has a super class ready before its heirs.
    bool begin_class(const std::vector<Token>& t, std::string& err) {
        if (t.size() != 4 || t[2].text != "extends") {
            err = ".class Name extends Super";
            return false;
        }
        auto cls = std::make_unique<ClassState>();
        cls->name = t[1].text;
        const std::string& super = t[3].text;
        if (auto it = builtin_chains().find(super); it != builtin_chains().end()) {
            cls->chain = it->second;
        } else if (auto own = own_chains_.find(super); own != own_chains_.end()) {
            cls->chain = own->second;
        } else {
            err = "unknown super class " + super + " (define it first)";
            return false;
        }
        // Holds closed classes only, which is enough because a class cannot be opened inside
        // another.
        if (own_chains_.count(cls->name) != 0) {
            err = "class " + cls->name + " defined twice";
            return false;
        }
        cls->instance.name = file_.qname(public_ns_, cls->name);
        cls->instance.super_name = class_name(super);
        cls->instance.flags = instance_sealed;
        class_ = std::move(cls);
        return true;
    }

    // Splits at the first colon: flash.display:Sprite becomes Sprite in the package flash.display.
    // A name without a colon, such as Object or one of the program's own classes, goes to the
    // public namespace.
    std::uint32_t class_name(const std::string& spec) {
        auto colon = spec.find(':');
        if (colon == std::string::npos)
            return file_.qname(public_ns_, spec);
        return file_.qname(file_.ns(ns_kind::package, spec.substr(0, colon)), spec.substr(colon + 1));
    }

    // Methods of a class see the global scope, every ancestor and the class itself.
    std::uint32_t class_scope_depth() const { return static_cast<std::uint32_t>(class_->chain.size()) + 2; }

    bool add_member(const std::string& name, std::string& err) {
        for (const auto& m : class_->members) {
            if (m == name) {
                err = name + " declared twice";
                return false;
            }
        }
        class_->members.push_back(name);
        return true;
    }

    bool class_line(const std::vector<Token>& t, std::string& err) {
        const std::string& head = t[0].text;
        if (head == ".var") {
            for (std::size_t i = 1; i < t.size(); ++i) {
                if (!add_member(t[i].text, err))
                    return false;
                Trait tr;
                tr.name = file_.qname(public_ns_, t[i].text);
                tr.kind = trait_kind::slot;
                class_->instance.traits.push_back(tr);
            }
            return true;
        }
        if (head == ".method" || head == ".classmethod" || head == ".init") {
            // The method is not in the bytecode file yet; end_method adds it when its code is
            // complete. An .init line has no name token, so its parameters start one token
            // earlier.
            auto m = std::make_unique<MethodState>();
            m->on_class = head == ".classmethod";
            std::size_t first_param = 1;
            if (head != ".init") {
                if (t.size() < 2) {
                    err = ".method name(params)";
                    return false;
                }
                m->name = t[1].text;
                first_param = 2;
                if (!add_member(m->name, err))
                    return false;
            } else {
                if (class_->iinit) {
                    err = "second constructor";
                    return false;
                }
                m->name = class_->name;
                m->constructor = true;
            }
            m->regs["this"] = 0;
            for (std::size_t i = first_param; i < t.size(); ++i) {
                if (m->regs.count(t[i].text) != 0) {
                    err = "parameter " + t[i].text + " twice";
                    return false;
                }
                // The map's size is the next free register. The right side is evaluated before the
                // new key enlarges the map, so for (a, b) the sizes 1 and 2 give a register 1 and
                // b register 2. The duplicate test above keeps the numbers free of gaps.
                m->regs[t[i].text] = static_cast<std::uint32_t>(m->regs.size());
            }
            // Leaves out this, and is taken now because .local lines will enlarge the same map.
            m->param_count = static_cast<std::uint32_t>(m->regs.size() - 1);
            m->code = std::make_unique<CodeBuilder>(file_);
            method_ = std::move(m);
            return true;
        }
        if (head == ".end")
            return end_class(err);
        err = "unexpected " + head + " in a class";
        return false;
    }

    // Makes the label at its first mention, so a branch may come before the line that places its
    // target.
    Label label(const std::string& name) {
        auto it = method_->labels.find(name);
        if (it != method_->labels.end())
            return it->second;
        Label l = method_->code->new_label();
        method_->labels.emplace(name, l);
        return l;
    }

    // A declared name is tried first, then a plain register number, which needs no declaration.
    // Constants are not looked up here.
    bool reg(const Token& t, std::int64_t& out, std::string& err) {
        if (auto it = method_->regs.find(t.text); it != method_->regs.end()) {
            out = it->second;
            return true;
        }
        if (auto v = parse_int(t.text); v && *v >= 0) {
            out = *v;
            return true;
        }
        err = "unknown local " + t.text;
        return false;
    }

    // Replaces a constant's name by its value, one step only: if the value is itself the name of a
    // constant, that name is returned. Quoted text is never replaced, even when it equals a
    // constant's name.
    const Token& resolve(const Token& t) const {
        if (t.quoted)
            return t;
        auto it = constants_.find(t.text);
        return it == constants_.end() ? t : it->second;
    }

    // A string constant is refused even if its text reads as a number. The message shows the word
    // as written in the source, not the value behind it.
    bool integer(const Token& raw, std::int64_t& out, std::string& err) {
        const Token& t = resolve(raw);
        auto v = t.quoted ? std::nullopt : parse_int(t.text);
        if (!v) {
            err = "integer expected, got " + raw.text;
            return false;
        }
        out = *v;
        return true;
    }

    // Three spellings: [] takes the name from the stack at run time, as an index access does; one
    // with a colon means exactly that package; a bare name is searched in the open namespaces.
    std::uint32_t name_operand(const std::string& spec) {
        if (spec == "[]")
            return file_.multiname_l(open_set_);
        if (spec.find(':') != std::string::npos)
            return class_name(spec);
        return file_.multiname(spec, open_set_);
    }

    // Picks the opcode from the form of the value. Quoted text is tested first, so "true" is
    // pushed as a string, and integers come before doubles because parse_double would accept them
    // as well.
    bool emit_push(const Token& raw, std::string& err) {
        const Token& t = resolve(raw);
        CodeBuilder& c = *method_->code;
        if (t.quoted) {
            c.emit(*find_op("pushstring"), file_.string(t.text));
            return true;
        }
        static const std::map<std::string, std::string, std::less<>> words = {{"true", "pushtrue"},
                                                                              {"false", "pushfalse"},
                                                                              {"null", "pushnull"},
                                                                              {"undefined", "pushundefined"},
                                                                              {"nan", "pushnan"}};
        if (auto w = words.find(t.text); w != words.end()) {
            c.emit(*find_op(w->second));
            return true;
        }
        if (auto v = parse_int(t.text)) {
            // The narrowest range that fits wins: 100 uses pushbyte, 200 pushshort, 40000 pushint
            // and 3000000000 pushuint. A negative short is passed as its low 16 bits, -300 as
            // 65236. Larger integers are an error instead of turning into doubles unnoticed;
            // written as 5000000000.0, the value fails parse_int and is pushed as a double.
            if (*v >= -128 && *v <= 127)
                c.emit(*find_op("pushbyte"), *v);
            else if (*v >= -32768 && *v <= 32767)
                c.emit(*find_op("pushshort"), *v & 0xFFFF);
            else if (*v >= INT32_MIN && *v <= INT32_MAX)
                c.emit(*find_op("pushint"), file_.integer(static_cast<std::int32_t>(*v)));
            else if (*v >= 0 && *v <= UINT32_MAX)
                c.emit(*find_op("pushuint"), file_.uinteger(static_cast<std::uint32_t>(*v)));
            else {
                err = "integer out of range: " + t.text;
                return false;
            }
            return true;
        }
        if (auto d = parse_double(t.text)) {
            c.emit(*find_op("pushdouble"), file_.number(*d));
            return true;
        }
        err = "cannot push " + raw.text;
        return false;
    }

    // Handles one line of an open method. The forms that choose between several opcodes, push and
    // the local accesses, are tested before the opcode table, which would otherwise take them
    // literally.
    bool method_line(const std::vector<Token>& t, std::string& err) {
        const std::string& head = t[0].text;
        CodeBuilder& c = *method_->code;
        c.set_line(line_);
        // end_method frees the builder that c refers to, so c must not be used after this call.
        if (head == ".end")
            return end_method(err);
        if (head == ".local") {
            for (std::size_t i = 1; i < t.size(); ++i) {
                if (method_->regs.count(t[i].text) != 0) {
                    err = "local " + t[i].text + " twice";
                    return false;
                }
                // Continues after the parameters: with two of them the first local gets register
                // 3. The size is again read before the key is added.
                method_->regs[t[i].text] = static_cast<std::uint32_t>(method_->regs.size());
            }
            return true;
        }
        if (head == ".try") {
            if (t.size() != 4) {
                err = ".try from to handler";
                return false;
            }
            // The labels may still be unplaced, so a .try can stand ahead of the code it covers.
            c.add_try(label(t[1].text), label(t[2].text), label(t[3].text));
            return true;
        }
        if (head.size() > 1 && head.back() == ':') {
            if (t.size() != 1) {
                err = "a label stands on its own line";
                return false;
            }
            // The colon is cut off, so the line loop: places the label that branches call loop.
            if (!c.bind(label(head.substr(0, head.size() - 1)))) {
                err = "label " + head + " placed twice";
                return false;
            }
            return true;
        }
        if (head == "push") {
            if (t.size() != 2) {
                err = "push takes one value";
                return false;
            }
            return emit_push(t[1], err);
        }
        if (head == "getlocal" || head == "setlocal") {
            std::int64_t r = 0;
            if (t.size() != 2 || !reg(t[1], r, err)) {
                // err is empty when a line starts, so a text in it comes from reg and says more
                // than the general message would.
                if (err.empty())
                    err = head + " takes one local";
                return false;
            }
            // Registers 0 to 3 have opcodes of their own that need no operand: a local in register
            // 2 is read with getlocal_2.
            if (r <= 3)
                c.emit(*find_op(head + "_" + std::to_string(r)));
            else
                c.emit(*find_op(head), r);
            return true;
        }
        std::string name = head;
        // "getlocal0" is the usual spelling of getlocal_0.
        if (name.size() == 9 && (name.rfind("getlocal", 0) == 0 || name.rfind("setlocal", 0) == 0) && name[8] >= '0' &&
            name[8] <= '3')
            name.insert(8, "_");
        const OpInfo* op = find_op(name);
        if (!op) {
            err = "unknown instruction " + head;
            return false;
        }
        // n leaves out the instruction itself, which is the one extra token.
        auto expect = [&](std::size_t n) {
            if (t.size() != n + 1) {
                err = head + " takes " + std::to_string(n) + " operand(s)";
                return false;
            }
            return true;
        };
        std::int64_t a = 0, b = 0;
        // The table's operand kind decides how the words are read: names and pooled constants
        // become indexes, locals become register numbers, and labels are left for the builder to
        // resolve.
        switch (op->operands) {
        case Operands::none:
            if (!expect(0))
                return false;
            c.emit(*op);
            return true;
        case Operands::byte:
        case Operands::scope_index:
        case Operands::u30:
        case Operands::argc:
            if (!expect(1) || !integer(t[1], a, err))
                return false;
            c.emit(*op, a);
            return true;
        case Operands::reg:
            if (!expect(1) || !reg(t[1], a, err))
                return false;
            c.emit(*op, a);
            return true;
        case Operands::reg_reg:
            if (!expect(2) || !reg(t[1], a, err) || !reg(t[2], b, err))
                return false;
            c.emit(*op, a, b);
            return true;
        case Operands::name:
            if (!expect(1))
                return false;
            c.emit(*op, name_operand(t[1].text));
            return true;
        case Operands::name_argc:
            if (!expect(2) || !integer(t[2], b, err))
                return false;
            c.emit(*op, name_operand(t[1].text), b);
            return true;
        case Operands::string:
            if (!expect(1))
                return false;
            // The word need not be quoted here: one that is no constant is taken as the text
            // itself.
            c.emit(*op, file_.string(resolve(t[1]).text));
            return true;
        case Operands::int_const:
            if (!expect(1) || !integer(t[1], a, err))
                return false;
            c.emit(*op, file_.integer(static_cast<std::int32_t>(a)));
            return true;
        case Operands::uint_const:
            if (!expect(1) || !integer(t[1], a, err))
                return false;
            c.emit(*op, file_.uinteger(static_cast<std::uint32_t>(a)));
            return true;
        case Operands::double_const: {
            auto d = expect(1) ? parse_double(resolve(t[1]).text) : std::nullopt;
            if (!d) {
                // A wrong operand count has already filled err; this message is for a word that is
                // no number.
                if (err.empty())
                    err = "number expected";
                return false;
            }
            c.emit(*op, file_.number(*d));
            return true;
        }
        case Operands::branch:
            if (!expect(1))
                return false;
            c.emit_branch(*op, label(t[1].text));
            return true;
        case Operands::switch_: {
            // The default target comes first, then the targets for index 0, 1 and so on. At least
            // one case is required.
            if (t.size() < 3) {
                err = "lookupswitch default case...";
                return false;
            }
            std::vector<Label> cases;
            for (std::size_t i = 2; i < t.size(); ++i)
                cases.push_back(label(t[i].text));
            c.emit_switch(label(t[1].text), cases);
            return true;
        }
        // A class has no index until end_class has stored it, so only finish_script emits such an
        // instruction.
        case Operands::class_index: err = head + " is generated, not written"; return false;
        }
        return false;
    }

    // Closes the open method and files it with its class. The info is added first because the body
    // refers to it by index.
    bool end_method(std::string& err) {
        MethodBody body;
        MethodInfo info;
        info.param_count = method_->param_count;
        info.name = file_.string(class_->name + "/" + method_->name);
        std::uint32_t index = file_.add_method(info);
        body.method = index;
        // The scope depth has to agree with the scopes finish_script sets up. Under
        // flash.display:Sprite the chain has six names, so the depth is 8: the global object, six
        // ancestors and the class.
        if (!method_->code->finish(method_->param_count, class_scope_depth(), body, err)) {
            err = class_->name + "." + method_->name + ": " + err;
            return false;
        }
        file_.add_body(std::move(body));
        // A constructor gets no trait, since the instance points to it by index.
        if (method_->constructor) {
            class_->iinit = index;
        } else {
            Trait tr;
            tr.name = file_.qname(public_ns_, method_->name);
            tr.kind = trait_kind::method;
            tr.index = index;
            (method_->on_class ? class_->class_traits : class_->instance.traits).push_back(tr);
        }
        method_.reset();
        return true;
    }

    // A small body that needs no source: the default constructor and the class initialiser.
    std::uint32_t generated_method(const std::string& name, bool call_super, std::string& err) {
        // Must run while class_ is set, as the scope depth comes from it. With call_super the body
        // also calls the super constructor without arguments, so a class whose super class needs
        // some must have its own .init.
        CodeBuilder c(file_);
        c.emit(*find_op("getlocal_0"));
        c.emit(*find_op("pushscope"));
        if (call_super) {
            c.emit(*find_op("getlocal_0"));
            c.emit(*find_op("constructsuper"), 0);
        }
        c.emit(*find_op("returnvoid"));
        MethodInfo info;
        info.name = file_.string(name);
        std::uint32_t index = file_.add_method(info);
        MethodBody body;
        body.method = index;
        // The 0 returned on failure is no mark to test for; end_class looks at err instead.
        if (!c.finish(0, class_scope_depth(), body, err))
            return 0;
        file_.add_body(std::move(body));
        return index;
    }

    // Completes the open class and stores it. The constructor's index must be in the instance
    // before the instance is moved into the file, and the name and chain are read from class_
    // until the reset at the end.
    bool end_class(std::string& err) {
        if (!class_->iinit) {
            class_->iinit = generated_method(class_->name, true, err);
            if (!err.empty())
                return false;
        }
        class_->instance.iinit = *class_->iinit;
        ClassInfo cls;
        cls.traits = class_->class_traits;
        cls.cinit = generated_method(class_->name + "$cinit", false, err);
        if (!err.empty())
            return false;
        std::uint32_t index = file_.add_class(std::move(class_->instance), std::move(cls));
        // Two chains are kept: the longer, with the class itself, for classes that extend it, and
        // the shorter for the scopes needed to create it. For a class extending
        // flash.display:Sprite they have seven and six names.
        auto chain = class_->chain;
        chain.push_back(class_->name);
        own_chains_[class_->name] = chain;
        defined_.push_back({class_->name, class_->chain, index});
        out_.classes.push_back(class_->name);
        class_.reset();
        return true;
    }

    // Generates the script that creates the classes, in the order they were closed. Each round
    // leaves both stacks as it found them, so the next class starts from the global object alone.
    bool finish_script(std::string& err) {
        CodeBuilder c(file_);
        c.emit(*find_op("getlocal_0"));
        c.emit(*find_op("pushscope"));
        ScriptInfo script;
        for (const auto& d : defined_) {
            // Pushed first because it is the object whose property the initproperty at the end of
            // the round sets.
            c.emit(*find_op("getscopeobject"), 0);
            // newclass captures the scope stack for the class's methods, so each ancestor is
            // pushed beforehand, Object first.
            for (const auto& a : d.chain) {
                c.emit(*find_op("getlex"), class_name(a));
                c.emit(*find_op("pushscope"));
            }
            // The super class is loaded again, this time as the operand that newclass takes from
            // the stack.
            c.emit(*find_op("getlex"), class_name(d.chain.back()));
            c.emit(*find_op("newclass"), d.index);
            // As many pops as pushes, or the next class would capture this one's ancestors too.
            for (std::size_t i = 0; i < d.chain.size(); ++i)
                c.emit(*find_op("popscope"));
            c.emit(*find_op("initproperty"), file_.qname(public_ns_, d.name));
            // Declares on the script the property that initproperty fills; its name must be the
            // same as the one used there.
            Trait tr;
            tr.name = file_.qname(public_ns_, d.name);
            tr.kind = trait_kind::class_;
            tr.index = d.index;
            script.traits.push_back(tr);
        }
        c.emit(*find_op("returnvoid"));
        MethodInfo info;
        info.name = file_.string("script$init");
        std::uint32_t index = file_.add_method(info);
        MethodBody body;
        body.method = index;
        if (!c.finish(0, 1, body, err))
            return false;
        file_.add_body(std::move(body));
        script.init = index;
        file_.add_script(std::move(script));
        return true;
    }

    // What finish_script needs of a closed class. The chain ends with the super class and leaves
    // out the class itself.
    struct Defined {
        std::string name;
        std::vector<std::string> chain;
        std::uint32_t index;
    };

    std::string file_name_;
    // Filled while lines are read, so after an error it may hold part of a program.
    Program& out_;
    AbcFile file_;
    std::uint32_t public_ns_ = 0;
    std::uint32_t open_set_ = 0;
    int line_ = 0;
    std::map<std::string, Token, std::less<>> constants_;
    // Closed classes only; here each chain ends with the class itself.
    std::map<std::string, std::vector<std::string>, std::less<>> own_chains_;
    std::vector<Defined> defined_;
    std::unique_ptr<ClassState> class_;
    // Set only while class_ is set as well, since end_method needs the class's name and chain.
    std::unique_ptr<MethodState> method_;
};

} // namespace

// Clears out first, so nothing of an earlier program remains. The assembler writes into out by
// reference, and only a true result means that it is complete.
bool assemble_program(std::string_view text, const std::string& file_name, Program& out, std::string& error) {
    out = {};
    Assembler a(file_name, out);
    return a.run(text, error);
}

} // namespace moviegen
