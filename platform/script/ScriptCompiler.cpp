/*
 * Turns script source text into typed statements, or into the first error met with its line
 * number. The source is first cut whole into lines of tokens, then a recursive descent over those
 * lines builds the statements, with a small reader walking the tokens of each line. While parsing,
 * a table of variable types grows as assignments are met, so a name must be set above the place
 * that uses it. Which application commands, parameters and switches are accepted beyond the two
 * built-in commands comes from the caller's dictionary. Errors travel as an exception that stays
 * inside this code and becomes an ordinary result at the end.
 */
#include "platform/script/ScriptCompiler.h"

#include "platform/Plist.h"

#include <QHash>

namespace platform::script {

namespace {

constexpr QChar kCarriageReturn = u'\r';
constexpr QChar kLineFeed = u'\n';
constexpr QChar kQuote = u'"';
constexpr QChar kBackslash = u'\\';

const QString kStandardActivate = QStringLiteral("activate");
const QString kStandardOpen = QStringLiteral("open");

// One lexical unit. Keywords and variable names are both Word; only the parser tells them apart,
// by position. A quoted "end" is Text and so never matches a keyword.
struct Token
{
    enum class Kind { Word, Text, Integer, Symbol };
    Kind kind = Kind::Word;
    QString text; ///< Word, Symbol: as written; Text: the unescaped value
    qlonglong integer = 0;
};

// One statement line of the source. It can cover several physical lines when a string literal
// contains line ends, and it holds at least one token once it is in the tokenizer's result.
struct Line
{
    // The physical line, counted from 1, on which the first token starts; parser errors and
    // Statement::line use it.
    int number = 0;
    QList<Token> tokens;
};

// Carries an error from any depth of tokenizing or parsing straight to compileScript, so the
// functions between need no error returns.
struct Failure
{
    CompileError error;
};

// Being noreturn lets functions with a result, such as typeOf, statement and command, end in a
// call to this without a return after it.
[[noreturn]] void fail(int line, const QString &reason)
{
    throw Failure{{line, reason}};
}

// ASCII letters and underscore only: an accented letter outside a string is rejected as an
// unexpected character.
bool isWordStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || c.isDigit();
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

/// Splits the source into lines of tokens; a string literal may hold line ends
/// and then belongs to the line it starts on. Empty lines are left out.
QList<Line> tokenize(const QString &source)
{
    QList<Line> lines;
    Line current;
    int number = 1;
    current.number = number;
    // Closes the line being collected. Resetting it clears the number too, so the caller sets the
    // number again afterwards.
    auto endLine = [&] {
        if (!current.tokens.isEmpty())
            lines.append(current);
        current = Line{};
    };
    // A line end is CR, LF or CR LF; counts physical lines for the messages.
    auto skipLineEnd = [&](qsizetype &i) {
        // For CR LF this leaves i on the LF and the outer loop steps past it, so the pair counts
        // as one line end rather than two.
        if (source.at(i) == kCarriageReturn && i + 1 < source.size() && source.at(i + 1) == kLineFeed)
            ++i;
        ++number;
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c == kCarriageReturn || c == kLineFeed) {
            skipLineEnd(i);
            endLine();
            current.number = number;
            continue;
        }
        if (c == u' ' || c == u'\t')
            continue;
        // Taken before the token is read: a string that opens the line may raise the count while
        // it is scanned, and the line must keep the number it started on.
        if (current.tokens.isEmpty())
            current.number = number;
        if (isWordStart(c)) {
            qsizetype end = i;
            while (end < source.size() && isWordPart(source.at(end)))
                ++end;
            current.tokens.append({Token::Kind::Word, source.mid(i, end - i), 0});
            // The loop's own ++i moves on to the first character after the word. The number branch
            // steps back for the same reason.
            i = end - 1;
        } else if (isDigit(c) || (c == u'-' && i + 1 < source.size() && isDigit(source.at(i + 1)))) {
            // Starts past the first character, which is either a digit or a minus already known to
            // have a digit after it. "-5" is thus one token, while a minus before a space or a
            // letter is an unexpected character.
            qsizetype end = i + 1;
            while (end < source.size() && isDigit(source.at(end)))
                ++end;
            bool ok = false;
            // The sign is part of the converted text, so the lowest 64-bit value,
            // -9223372036854775808, is accepted although its digits alone would overflow.
            const qlonglong value = source.mid(i, end - i).toLongLong(&ok);
            if (!ok)
                fail(number, QStringLiteral("number out of range"));
            current.tokens.append({Token::Kind::Integer, QString(), value});
            i = end - 1;
        } else if (c == kQuote) {
            // The count may grow while the string is scanned; an unclosed string is reported where
            // it opened, not at the end of the source where the scan gave up.
            const int startLine = number;
            QString value;
            bool closed = false;
            for (++i; i < source.size(); ++i) {
                const QChar s = source.at(i);
                if (s == kQuote) {
                    closed = true;
                    break;
                }
                if (s == kBackslash) {
                    // A backslash as the very last character leaves closed false, so it is
                    // reported as an unclosed string and nothing is read past the end.
                    if (i + 1 >= source.size())
                        break;
                    const QChar escaped = source.at(++i);
                    if (escaped != kQuote && escaped != kBackslash)
                        fail(number, QStringLiteral("unknown escape \"\\%1\" in a string").arg(escaped));
                    value += escaped;
                    continue;
                }
                // A CR directly before an LF is not counted, because the LF that follows will be;
                // a CR LF inside a string therefore adds one to the count.
                if (s == kCarriageReturn || s == kLineFeed) {
                    // Kept as written; CR LF stays two characters.
                    if (!(s == kCarriageReturn && i + 1 < source.size() && source.at(i + 1) == kLineFeed))
                        ++number;
                }
                value += s;
            }
            if (!closed)
                fail(startLine, QStringLiteral("a string is not closed"));
            // The compiled script is stored as a property list: a string it could not
            // hold would make the stored script unreadable.
            if (const std::optional<char32_t> unwritable = plist::firstUnwritableCharacter(value))
                fail(startLine, QStringLiteral("the string holds U+%1, which a stored script cannot hold")
                                    .arg(uint(*unwritable), 4, 16, QLatin1Char('0')));
            current.tokens.append({Token::Kind::Text, value, 0});
        } else if (c == u'(' || c == u')' || c == u'{' || c == u'}' || c == u',' || c == u'&') {
            current.tokens.append({Token::Kind::Symbol, QString(c), 0});
        } else {
            // The code is padded to four hex digits, so an asterisk is reported as U+002a. Comment
            // marks and line continuation characters end up here as well.
            fail(number, QStringLiteral("unexpected character U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
    }
    // The last line may have no line end, so it is closed here; if it is empty nothing is added.
    endLine();
    return lines;
}

// What the parser knows about a variable: enough to refuse appending to a number or walking
// something that is not a list. What a list contains is not tracked.
enum class ValueType { Text, Integer, List };

/// Reads the tokens of one line from left to right.
class Cursor
{
public:
    // Keeps a reference, so the line must outlive the cursor. The parser passes elements of its
    // own line list, which it does not change after construction.
    Cursor(const Line &line) : m_line(line) {}

    int line() const { return m_line.number; }
    bool atEnd() const { return m_index >= m_line.tokens.size(); }
    const Token *peek() const { return atEnd() ? nullptr : &m_line.tokens.at(m_index); }

    // Compares exactly, case included, and consumes nothing. A null peek at the end of the line
    // simply gives false.
    bool peekWord(const QString &word) const
    {
        const Token *t = peek();
        return t && t->kind == Token::Kind::Word && t->text == word;
    }
    bool peekSymbol(QChar symbol) const
    {
        const Token *t = peek();
        return t && t->kind == Token::Kind::Symbol && t->text == symbol;
    }
    // Moves on only when the word matches, so callers can try alternatives one after another from
    // the same position.
    bool acceptWord(const QString &word)
    {
        if (!peekWord(word))
            return false;
        ++m_index;
        return true;
    }
    bool acceptSymbol(QChar symbol)
    {
        if (!peekSymbol(symbol))
            return false;
        ++m_index;
        return true;
    }
    // Takes a phrase whose words are separated by single spaces and matches one token per word. If
    // a later word is wrong the earlier ones are already consumed, which does no harm because the
    // failure ends the whole compilation; the message quotes the full phrase.
    void expectWords(const QString &words)
    {
        for (const QString &w : words.split(u' ')) {
            if (!acceptWord(w))
                fail(line(), QStringLiteral("expected \"%1\"").arg(words));
        }
    }
    void expectSymbol(QChar symbol)
    {
        if (!acceptSymbol(symbol))
            fail(line(), QStringLiteral("expected \"%1\"").arg(symbol));
    }
    // Accepts any word, reserved ones included; a caller that introduces a variable makes that
    // check itself.
    QString expectName()
    {
        const Token *t = peek();
        if (!t || t->kind != Token::Kind::Word)
            fail(line(), QStringLiteral("expected a name"));
        ++m_index;
        return t->text;
    }
    QString expectText()
    {
        const Token *t = peek();
        if (!t || t->kind != Token::Kind::Text)
            fail(line(), QStringLiteral("expected a string"));
        ++m_index;
        return t->text;
    }
    // The reference points into the line's token list, so it stays valid while the cursor moves
    // on.
    const Token &next()
    {
        if (atEnd())
            fail(line(), QStringLiteral("the line ends too early"));
        return m_line.tokens.at(m_index++);
    }
    // Called once a statement is complete, so that leftover tokens are an error instead of being
    // dropped: "activate now" fails with unexpected "now".
    void expectEnd()
    {
        if (const Token *t = peek()) {
            const QString what = t->kind == Token::Kind::Text      ? QStringLiteral("a string")
                                 : t->kind == Token::Kind::Integer ? QStringLiteral("a number")
                                                                   : QStringLiteral("\"%1\"").arg(t->text);
            fail(line(), QStringLiteral("unexpected %1").arg(what));
        }
    }

private:
    const Line &m_line;
    qsizetype m_index = 0;
};

/// Words that are the language's own and never name a variable.
const QStringList kReservedWords = {
    QStringLiteral("on"),    QStringLiteral("end"),         QStringLiteral("set"),      QStringLiteral("to"),
    QStringLiteral("tell"),  QStringLiteral("application"), QStringLiteral("repeat"),   QStringLiteral("with"),
    QStringLiteral("in"),    QStringLiteral("of"),          QStringLiteral("as"),       QStringLiteral("alias"),
    QStringLiteral("every"), QStringLiteral("item"),        QStringLiteral("ignoring"), QStringLiteral("and"),
    QStringLiteral("POSIX"), QStringLiteral("file"),        QStringLiteral("open"),     QStringLiteral("activate"),
};

class Parser
{
public:
    Parser(QList<Line> lines, const ScriptDictionary &dictionary) : m_lines(std::move(lines)), m_dictionary(dictionary)
    {}

    CompiledScript parse()
    {
        CompiledScript script;
        // An empty source and one with nothing but blanks and line ends both arrive here as an
        // empty list.
        if (m_lines.isEmpty())
            fail(1, QStringLiteral("the script is empty"));
        Cursor first(m_lines.first());
        // Only peeks: when the script is not a handler, m_index is still 0 and block() reads this
        // same line again as its first statement.
        if (first.peekWord(QStringLiteral("on"))) {
            // The header counts as read before block() runs, since block() starts at m_index and
            // takes the line before it as the one that opened the block.
            ++m_index;
            first.expectWords(QStringLiteral("on open"));
            first.expectSymbol(u'(');
            // The documents are bound as a list, so the body may walk the parameter with a repeat
            // block or pass it on as "every item of" without setting it first.
            script.handlerParameter = declare(first, ValueType::List);
            first.expectSymbol(u')');
            first.expectEnd();
            script.form = CompiledScript::Form::OpenHandler;
            script.statements = block(QStringLiteral("open"), Context::Handler);
            if (m_index < m_lines.size())
                fail(m_lines.at(m_index).number, QStringLiteral("nothing may follow \"end open\""));
        } else {
            script.form = CompiledScript::Form::Statements;
            script.statements = block(QString(), Context::TopLevel);
        }
        return script;
    }

private:
    // Tell switches a block from statements to application commands. TopLevel and Handler accept
    // the same statements.
    enum class Context { TopLevel, Handler, Tell };

    // Enters a name that gets its value from outside the script's assignments, here the handler
    // parameter.
    QString declare(Cursor &cursor, ValueType type)
    {
        const QString name = cursor.expectName();
        if (kReservedWords.contains(name))
            fail(cursor.line(), QStringLiteral("\"%1\" is a reserved word").arg(name));
        m_variables.insert(name, type);
        return name;
    }

    // Doubles as the check that a name has been defined; labelledParameters calls it for that
    // alone and ignores the type.
    ValueType typeOf(const Cursor &cursor, const QString &name) const
    {
        const auto found = m_variables.constFind(name);
        if (found == m_variables.constEnd())
            fail(cursor.line(), QStringLiteral("the variable \"%1\" is not defined").arg(name));
        return *found;
    }

    /// Statements up to "end <closing>" (or the end of the text when closing is empty).
    QList<Statement> block(const QString &closing, Context context)
    {
        QList<Statement> statements;
        // Remembered so that a missing "end" is reported at the line that opened the block, not at
        // the end of the source.
        const int opened = m_index > 0 ? m_lines.at(m_index - 1).number : 1;
        while (m_index < m_lines.size()) {
            Cursor cursor(m_lines.at(m_index));
            if (cursor.peekWord(QStringLiteral("end"))) {
                cursor.acceptWord(QStringLiteral("end"));
                const QString what = cursor.expectName();
                // Blocks must close in the order they opened: "end open" inside a tell block is
                // refused. At top level closing is empty, so every "end" is an error.
                if (closing.isEmpty() || what != closing)
                    fail(cursor.line(), QStringLiteral("unexpected \"end %1\"").arg(what));
                cursor.expectEnd();
                ++m_index;
                return statements;
            }
            // Must come before the statement is parsed: a nested block or repeat reads its lines
            // from m_index and would otherwise meet its own header again.
            ++m_index;
            statements.append(context == Context::Tell ? command(cursor) : statement(cursor, context));
        }
        if (!closing.isEmpty())
            fail(opened, QStringLiteral("\"end %1\" is missing").arg(closing));
        return statements;
    }

    Statement statement(Cursor &cursor, Context context)
    {
        Statement s;
        s.line = cursor.line();
        if (cursor.acceptWord(QStringLiteral("set"))) {
            // Without this, "end" would be taken as the variable's name and the error would speak
            // of a missing "to" instead of the real cause.
            if (cursor.peekWord(QStringLiteral("end")))
                fail(cursor.line(), QStringLiteral("\"set end of\" belongs in a repeat block"));
            const QString name = cursor.expectName();
            cursor.expectWords(QStringLiteral("to"));
            const Token &value = cursor.next();
            // A word after "to" can only begin an append, as in set x to x & "more". Copying
            // another variable is refused, and so is appending to a number, a list or an undefined
            // name.
            if (value.kind == Token::Kind::Word) {
                if (value.text != name || typeOf(cursor, name) != ValueType::Text)
                    fail(cursor.line(), QStringLiteral("only text may be appended to the same variable"));
                cursor.expectSymbol(u'&');
                s.kind = Statement::Kind::Append;
                s.variable = name;
                s.value = Operand::ofText(cursor.expectText());
            } else {
                s.kind = Statement::Kind::Set;
                ValueType type = ValueType::Text;
                if (value.kind == Token::Kind::Text) {
                    s.value = Operand::ofText(value.text);
                } else if (value.kind == Token::Kind::Integer) {
                    s.value = Operand::ofInteger(value.integer);
                    type = ValueType::Integer;
                } else if (value.text == u'{') {
                    cursor.expectSymbol(u'}');
                    s.value = Operand::ofEmptyList();
                    type = ValueType::List;
                } else {
                    fail(cursor.line(), QStringLiteral("unexpected \"%1\"").arg(value.text));
                }
                // The append branch needs no such check: it requires a name that is already in the
                // table, and reserved words never get in.
                if (kReservedWords.contains(name))
                    fail(cursor.line(), QStringLiteral("\"%1\" is a reserved word").arg(name));
                // Setting a name again replaces its type, so after set n to "a" and set n to 3 an
                // append to n is refused. There are no scopes: a variable set inside an ignoring
                // block stays known after it. Text order is enough for this because no statement
                // branches.
                m_variables.insert(name, type);
                s.variable = name;
            }
            cursor.expectEnd();
            return s;
        }
        if (cursor.acceptWord(QStringLiteral("ignoring"))) {
            cursor.expectWords(QStringLiteral("application responses"));
            cursor.expectEnd();
            s.kind = Statement::Kind::IgnoringResponses;
            // Passes its own context on, so the lines inside follow the same rules as the lines
            // around the block.
            s.body = block(QStringLiteral("ignoring"), context);
            return s;
        }
        if (cursor.acceptWord(QStringLiteral("repeat")))
            return repeatBlock(cursor, s);
        if (cursor.acceptWord(QStringLiteral("tell"))) {
            cursor.expectWords(QStringLiteral("application"));
            s.kind = Statement::Kind::Tell;
            s.application = cursor.expectText();
            if (s.application.isEmpty())
                fail(cursor.line(), QStringLiteral("the application is not named"));
            cursor.expectEnd();
            s.body = block(QStringLiteral("tell"), Context::Tell);
            return s;
        }
        const Token *t = cursor.peek();
        fail(cursor.line(),
             QStringLiteral("unknown statement \"%1\"").arg(t && t->kind == Token::Kind::Word ? t->text : QString()));
    }

    // repeat with ITEM in LIST / set end of ALIASES to ITEM as alias / end repeat
    Statement repeatBlock(Cursor &cursor, Statement &s)
    {
        cursor.expectWords(QStringLiteral("with"));
        const QString item = cursor.expectName();
        cursor.expectWords(QStringLiteral("in"));
        const QString source = cursor.expectName();
        if (typeOf(cursor, source) != ValueType::List)
            fail(cursor.line(), QStringLiteral("\"%1\" is not a list").arg(source));
        cursor.expectEnd();
        // The next line is fetched with at(), which needs a valid index, so a source that stops
        // here must be caught first.
        if (m_index >= m_lines.size())
            fail(cursor.line(), QStringLiteral("\"end repeat\" is missing"));
        Cursor inner(m_lines.at(m_index++));
        inner.expectWords(QStringLiteral("set end of"));
        const QString target = inner.expectName();
        // The target must already be a list, which in practice means a line such as set found to
        // {} above the loop.
        if (typeOf(inner, target) != ValueType::List)
            fail(inner.line(), QStringLiteral("\"%1\" is not a list").arg(target));
        inner.expectWords(QStringLiteral("to"));
        if (inner.expectName() != item)
            fail(inner.line(), QStringLiteral("the repeat block adds only its own item"));
        inner.expectWords(QStringLiteral("as alias"));
        inner.expectEnd();
        if (m_index >= m_lines.size())
            fail(inner.line(), QStringLiteral("\"end repeat\" is missing"));
        Cursor closing(m_lines.at(m_index++));
        closing.expectWords(QStringLiteral("end repeat"));
        closing.expectEnd();
        s.kind = Statement::Kind::AliasList;
        s.variable = target;
        s.source = source;
        return s;
    }

    // Parses one line of a tell block. The two built-in commands are tried first, so a dictionary
    // entry that begins with "activate" or "open" is not reached.
    Statement command(Cursor &cursor)
    {
        Statement s;
        s.kind = Statement::Kind::Command;
        s.line = cursor.line();
        if (cursor.acceptWord(kStandardActivate)) {
            s.command = kStandardActivate;
            cursor.expectEnd();
            return s;
        }
        if (cursor.acceptWord(kStandardOpen)) {
            s.command = kStandardOpen;
            s.direct = directParameter(cursor);
            cursor.expectEnd();
            return s;
        }
        for (const CommandTerms &terms : m_dictionary.commands) {
            const QStringList words = terms.name.split(u' ');
            // The first word selects the entry and expectWords then demands the rest, so a name
            // such as "drop files" is matched as two word tokens.
            if (!cursor.peekWord(words.first()))
                continue;
            cursor.expectWords(terms.name);
            s.command = terms.name;
            s.direct = directParameter(cursor);
            labelledParameters(cursor, terms, s);
            cursor.expectEnd();
            return s;
        }
        const Token *t = cursor.peek();
        fail(cursor.line(),
             QStringLiteral("unknown command \"%1\"").arg(t && t->kind == Token::Kind::Word ? t->text : QString()));
    }

    // every item of LIST | {POSIX file "path", ...}
    Operand directParameter(Cursor &cursor)
    {
        // The list needs at least one file: {} fails, as does a comma directly before the closing
        // brace, because "POSIX file" is required each time round.
        if (cursor.acceptSymbol(u'{')) {
            QStringList files;
            do {
                cursor.expectWords(QStringLiteral("POSIX file"));
                files.append(cursor.expectText());
            } while (cursor.acceptSymbol(u','));
            cursor.expectSymbol(u'}');
            return Operand::ofFiles(files);
        }
        cursor.expectWords(QStringLiteral("every item of"));
        const QString list = cursor.expectName();
        if (typeOf(cursor, list) != ValueType::List)
            fail(cursor.line(), QStringLiteral("\"%1\" is not a list").arg(list));
        return Operand::ofVariable(list);
    }

    // Reads the parameters up to "with" or the end of the line, then the switches. Parameters must
    // therefore come first: anything after the last switch is left for the caller's expectEnd to
    // refuse.
    void labelledParameters(Cursor &cursor, const CommandTerms &terms, Statement &s)
    {
        QStringList seen;
        while (!cursor.atEnd() && !cursor.peekWord(QStringLiteral("with"))) {
            const QString term = cursor.expectName();
            if (!terms.labelled.contains(term))
                fail(cursor.line(), QStringLiteral("\"%1\" is not a parameter of \"%2\"").arg(term, terms.name));
            // A repeated term is an error, so the stored list holds each term at most once, in the
            // order written.
            if (seen.contains(term))
                fail(cursor.line(), QStringLiteral("\"%1\" is given twice").arg(term));
            seen.append(term);
            const Token &value = cursor.next();
            Operand operand;
            if (value.kind == Token::Kind::Text) {
                operand = Operand::ofText(value.text);
            } else if (value.kind == Token::Kind::Integer) {
                operand = Operand::ofInteger(value.integer);
            } else if (value.kind == Token::Kind::Word) {
                // A variable of any type will do here, but it must have been defined on an earlier
                // line.
                typeOf(cursor, value.text);
                operand = Operand::ofVariable(value.text);
            } else {
                fail(cursor.line(), QStringLiteral("\"%1\" has no value").arg(term));
            }
            s.parameters.append({term, operand});
        }
        if (!cursor.acceptWord(QStringLiteral("with")))
            return;
        // with a | with a and b | with a , b , ... and z
        for (;;) {
            // For "with a, b and c" the comma after a starts another round, b is followed by
            // "and", and c is read as the last switch. In "with a, b, and c" the word "and" is
            // itself read as a switch name and refused.
            const QString term = cursor.expectName();
            if (!terms.switches.contains(term))
                fail(cursor.line(), QStringLiteral("\"%1\" is not a switch of \"%2\"").arg(term, terms.name));
            if (s.switches.contains(term))
                fail(cursor.line(), QStringLiteral("\"%1\" is given twice").arg(term));
            s.switches.append(term);
            if (cursor.acceptSymbol(u','))
                continue;
            if (cursor.acceptWord(QStringLiteral("and"))) {
                const QString last = cursor.expectName();
                if (!terms.switches.contains(last))
                    fail(cursor.line(), QStringLiteral("\"%1\" is not a switch of \"%2\"").arg(last, terms.name));
                if (s.switches.contains(last))
                    fail(cursor.line(), QStringLiteral("\"%1\" is given twice").arg(last));
                s.switches.append(last);
                return;
            }
            // Reached when neither a comma nor "and" follows. One switch alone is complete, but
            // "with a, b" arrives here with two and is refused.
            if (s.switches.size() > 1)
                fail(cursor.line(), QStringLiteral("the last switch follows \"and\""));
            return;
        }
    }

    QList<Line> m_lines;
    // Held by reference, so the dictionary must outlive the parser; compileScript keeps its parser
    // within the call.
    const ScriptDictionary &m_dictionary;
    // The next line not yet read. It is shared by all nested block calls and only moves forward,
    // which is how an inner block tells the outer one where to go on.
    qsizetype m_index = 0;
    QHash<QString, ValueType> m_variables;
};

} // namespace

QString CompileError::message() const
{
    // The reason is filled in last, so a percent sign and digit quoted from the script are not
    // taken for a placeholder.
    return QStringLiteral("line %1: %2").arg(line).arg(reason);
}

CompileResult compileScript(const QString &source, const ScriptDictionary &dictionary)
{
    try {
        // Tokenizing finishes before parsing starts, so a bad character on the last line is
        // reported ahead of a grammar error on the first.
        Parser parser(tokenize(source), dictionary);
        return parser.parse();
    } catch (const Failure &failure) {
        // Only Failure is turned into a result; any other exception, such as one for exhausted
        // memory, passes through to the caller.
        return failure.error;
    }
}

} // namespace platform::script
