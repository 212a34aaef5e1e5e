#!/usr/bin/env python3
# Composes sms_send_request.txt by hand from the gateway's request layout: the request line,
# the two content headers and the body, lines ended by CR LF, the body in ISO-8859-9.
# Case: user "norva", dealer "B01", password "p&ss<1>", text "Fiyat & kampanya: %20 indirim, café",
# recipients 5321234567 and 05551112233, originator "NORVA", start 05.01.2027, end 06.01.2027.
body_lines = [
    '<?xml version="1.0" encoding="ISO-8859-9"?>',
    '<MainmsgBody xmlns:sql="urn:schemas-microsoft-com:xml-sql" xmlns:updg="urn:schemas-microsoft-com:xml-updategram">',
    '<UserName>norva-B01</UserName>',
    '<PassWord>p&amp;ss&lt;1&gt;</PassWord>',
    '<Action>0</Action>',
    '<Mesgbody>Fiyat &amp; kampanya: %20 indirim, café</Mesgbody>',
    '<Numbers>905321234567,905551112233</Numbers>',
    '<Originator>NORVA</Originator>',
    '<SDate>050120270000</SDate>',
    '<EDate>060120270000</EDate>',
    '</MainmsgBody>',
]
body = ''.join(l + '\r\n' for l in body_lines).encode('iso-8859-9')
head = ('POST /com.mobilus HTTP/1.1\r\n'
        'Content-Type: application/x-www-form-urlencoded\r\n'
        'Content-Length: %d\r\n\r\n' % len(body)).encode('ascii')
with open(__file__.replace('compose_sms_golden.py', 'sms_send_request.txt'), 'wb') as f:
    f.write(head + body)
