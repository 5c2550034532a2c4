#!/usr/bin/env python3
"""Writes the seed inputs of every fuzzer into fuzz/corpus/<fuzzer>/: a handful of small,
well-formed inputs of each kind, from which the fuzzers mutate. Run again after changing it."""
import base64
import gzip
import io
import json
import os
import shutil
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(fuzzer, name, data):
    folder = os.path.join(HERE, fuzzer)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


for fuzzer in ("JsonObjectsFuzzer", "DateTimeTextFuzzer", "RestReplyFuzzer", "LanguageDictionaryFuzzer",
               "LanguageFileFuzzer", "Base64LinesFuzzer"):
    shutil.rmtree(os.path.join(HERE, fuzzer), ignore_errors=True)

# Data objects, as the server sends them.
link = {"ClassName": "TSOHATEOASLink", "Rel": "self", "href": "/restapi/V1/forms/12"}
menu = [
    {"ClassName": "TSOActionMenuItem", "FormId": 12, "Caption": "Upload", "ClassFormName": "TfrmUpload",
     "MenuNumber": "1.2", "Enabled": True, "VisibleInToolbar": True, "MenuItemStatus": 1, "Links": [link],
     "SubMenuItemList": [
         {"ClassName": "TSOActionMenuItem", "FormId": 13, "Caption": "Rack numbers", "Enabled": True,
          "AutoMenuNumber": True, "SubMenuItemList": []},
         {"ClassName": "TSOBaseActionMenuItem"}]},
    {"FormId": 12, "Caption": "Twice", "Enabled": False, "Hint": "same form id"},
]
write("JsonObjectsFuzzer", "login", compact({"ClassName": "TQORLoginResponse", "MainMenu": menu, "Language": "nl"}))
write("JsonObjectsFuzzer", "menu-list", compact(menu))
result_file = {"ClassName": "TResultFile", "Id": 7, "MPRID": 3, "FarmID": 1, "ResultType": 4,
               "Created": "2024-03-31T02:30:00.5+02:00", "Updated": "/Date(1700000000000)/", "User": 2,
               "FileContent": base64.b64encode(b"robot;cow;rack\r\n1;NL123;4\r\n").decode(),
               "Filename": "robot.csv", "PRINTED": False}
write("JsonObjectsFuzzer", "validate-result-file", compact(
    {"ClassName": "TQORRestValidate<uRestObjects.ResultFile.TResultFile>", "Code": 0, "Kind": 2,
     "Message": "Rack 4 is used twice", "Extra": 12, "CheckFields": [1, 2],
     "AnswerList": [{"ClassName": "TSOValidateAnswer", "Code": 5, "YesNo": 1, "RecordId": 9}],
     "Data": result_file}))
write("JsonObjectsFuzzer", "group", compact(
    {"ID": 3, "Enabled": "true", "Name": "Farmers", "Rights": [1, 2, 3], "Capabilities": ["4"],
     "AccessibleCompanies": [10, 11.0]}))
write("JsonObjectsFuzzer", "oauth2", compact(
    {"access_token": "abc", "token_type": "bearer", "expires_in": 3600, "refresh_token": "def",
     "error": "invalid_grant", "error_description": "expired"}))
write("JsonObjectsFuzzer", "null", "null")

# Date-time texts.
for i, text in enumerate([
        "2024-03-31T02:30:00.123+02:00", "2024-10-27T02:30:00Z", "1899-12-30", "12:34:56.789",
        "T23:59:59.999", "/Date(1700000000000)/", "/Date(-62135596800000+0100)/", "0001-01-01T00:00:00",
        "9999-12-31T23:59:59.999Z", "2023-06-01T10:00:00.1234567-05:30", "1800-01-01T06:00:00"]):
    write("DateTimeTextFuzzer", "date-%02d" % i, text)

# Replies: status, content type, content encoding, body.
body = compact({"ClassName": "TQORLoginResponse", "Language": "nl", "MainMenu": []}).encode()


def reply(status, content_type, encoding, payload):
    return ("%s\n%s\n%s\n" % (status, content_type, encoding)).encode() + payload


def raw_deflate(data):
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    return compressor.compress(data) + compressor.flush()


write("RestReplyFuzzer", "json", reply(200, "application/json; charset=utf-8", "", body))
write("RestReplyFuzzer", "gzip", reply(200, "application/json", "gzip", gzip.compress(body, mtime=0)))
write("RestReplyFuzzer", "deflate-zlib", reply(201, "application/json", "deflate", zlib.compress(body)))
write("RestReplyFuzzer", "deflate-raw", reply(200, "text/plain", "Deflate", raw_deflate(b"plain text " * 20)))
write("RestReplyFuzzer", "utf16", reply(500, "text/plain", "", "\ufeffFout".encode("utf-16-le")))
write("RestReplyFuzzer", "empty-gzip", reply(204, "", "gzip", b""))
write("RestReplyFuzzer", "binary", reply(404, "application/octet-stream", "identity", bytes(range(64))))

# Language files.
languages = json.load(open(os.path.join(HERE, "..", "..", "Client", "translation", "languages.json")))["Languages"]
flemish = dict(languages[1], EnglishName="Flemish", NativeName="Vlaams", Sub=2, ISODefaultCountry="BE")
languages = languages + [flemish]
translation = {
    "LanguageCount": len(languages), "Languages": languages, "TranslationCount": 4,
    "Translations": [["Login", "Inloggen", ""], ["January", "januari", "januari"],
                     ["Line#Lbreak", "Regel#Lovergang", ""], ["Upload", "", "Opladen"]]}
translation_text = json.dumps(translation, ensure_ascii=False, indent=1)
write("LanguageDictionaryFuzzer", "translation", translation_text)
write("LanguageDictionaryFuzzer", "empty-object", "{}")
write("LanguageDictionaryFuzzer", "counts-only", compact({"LanguageCount": 3, "TranslationCount": "2"}))


def language_file(entries, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        for name, content in entries:
            archive.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), content, method)
    return buffer.getvalue()


write("LanguageFileFuzzer", "stored", language_file([("translation.json", translation_text)], zipfile.ZIP_STORED))
write("LanguageFileFuzzer", "deflated",
      language_file([("readme.txt", "x"), ("Translation.JSON", translation_text)], zipfile.ZIP_DEFLATED))
write("LanguageFileFuzzer", "no-entry", language_file([("other.json", "{}")], zipfile.ZIP_STORED))


# Base64 texts as stream fields carry them: lines of 76 characters and CR LF, and texts that
# leave that form (other line breaks, padding and blanks inside, a line break cut off).
def base64_lines(data):
    text = base64.b64encode(data).decode()
    return "\r\n".join(text[i:i + 76] for i in range(0, len(text), 76))


noise = bytes((i * 151 + i // 7) % 256 for i in range(400))
write("Base64LinesFuzzer", "whole-block", "AAAAAAAAAAAAAAAA")
write("Base64LinesFuzzer", "line-feed-then-block", "QUJD\nQUJDREVGR0hJSktM")
write("Base64LinesFuzzer", "lines", base64_lines(noise))
write("Base64LinesFuzzer", "lines-padded", base64_lines(noise[:200]))
write("Base64LinesFuzzer", "line-feeds", base64_lines(noise[:300]).replace("\r\n", "\n"))
write("Base64LinesFuzzer", "junk-inside", "aG Vs\r\nbG8=\x80=QUJD\r")
