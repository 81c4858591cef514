#pragma once

#include <QString>

#include <utility>

namespace Wexel {

// A value or an error text. The runner protocol reports failures as results,
// not exceptions: an empty text means success.
template<typename T>
class FunctionCallResult
{
public:
    FunctionCallResult() = default;
    FunctionCallResult(T value, QString errorText)
        : m_value(std::move(value)), m_error(std::move(errorText)) {}

    static FunctionCallResult error(const QString &text) { return FunctionCallResult(T(), text); }
    static FunctionCallResult success(T value) { return FunctionCallResult(std::move(value), QString()); }

    bool isError() const { return !m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }
    const T &value() const { return m_value; }
    T &value() { return m_value; }

private:
    T m_value = T();
    QString m_error;
};

template<>
class FunctionCallResult<void>
{
public:
    FunctionCallResult() = default;
    explicit FunctionCallResult(QString errorText) : m_error(std::move(errorText)) {}

    static FunctionCallResult error(const QString &text) { return FunctionCallResult(text); }
    static FunctionCallResult success() { return FunctionCallResult(); }

    bool isError() const { return !m_error.isEmpty(); }
    QString errorMessage() const { return m_error; }

private:
    QString m_error;
};

// The callback of an asynchronous result.
template<typename T>
class ResponseListener
{
public:
    virtual ~ResponseListener() = default;
    virtual void response(FunctionCallResult<T> result) = 0;

    void error(const QString &text) { response(FunctionCallResult<T>::error(text)); }
    void success(T value) { response(FunctionCallResult<T>::success(std::move(value))); }
};

template<>
class ResponseListener<void>
{
public:
    virtual ~ResponseListener() = default;
    virtual void response(FunctionCallResult<void> result) = 0;

    void error(const QString &text) { response(FunctionCallResult<void>::error(text)); }
    void success() { response(FunctionCallResult<void>::success()); }
};

} // namespace Wexel
