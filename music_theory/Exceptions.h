#pragma once

#include <exception>
#include <string>

namespace tavrel::MusicTheory
{

/*  The music-theory library's only error channel. Every failure is thrown by value as one of
    the four kinds below; the library itself never catches. Messages are fixed texts that callers
    and tests may compare exactly.
*/
class Exception : public std::exception
{
public:
    explicit Exception (std::string messageText);
    ~Exception() override;

    /** The full message; valid as long as this exception object lives. */
    const char* what() const noexcept override;

private:
    std::string message;
};

/** A caller passed an argument that the operation refuses. */
class InvalidArgumentException : public Exception
{
public:
    /** Message "Argument '<argumentName>' was invalid. <detail>". */
    InvalidArgumentException (const std::string& argumentName, const std::string& detail);

    /** Message "One or more argument was invalid.". */
    InvalidArgumentException();
};

/** A numeric argument lies outside its range. */
class OutOfRangeException : public Exception
{
public:
    /** Message "Argument '<argumentName>' was out of range. <detail>"; the library always passes an
        empty detail, so its messages end with a blank. */
    OutOfRangeException (const std::string& argumentName, const std::string& detail);
};

/** The operation is not defined on this value (for example on an absent letter). */
class InvalidOperationException : public Exception
{
public:
    explicit InvalidOperationException (const std::string& messageText);
};

/** A value broke an invariant that the library's own constructors guarantee. */
class InternalErrorException : public Exception
{
public:
    explicit InternalErrorException (const std::string& messageText);
};

} // namespace tavrel::MusicTheory
